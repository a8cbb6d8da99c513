/*
 * Builds and checks the simulator's frames: a length byte L (command plus payload), the command,
 * the payload and a two-byte big-endian checksum. EncodeFrame and EncodeAck produce frames,
 * IsGoodFrame accepts only a complete frame whose checksum matches, and the Put helpers append
 * integers to payloads in either byte order.
 */
#include "sim/SimFrame.h"

namespace sim {

std::uint16_t SimChecksum(std::span<const std::uint8_t> head) {
    std::uint32_t sum = 0;
    for (std::uint8_t b : head)
        sum += b;
    // The byte sum plus this 16-bit value wraps to 0 modulo 65536. For 02 55 11 the sum is 0x68,
    // and 0 - 0x68 gives 0xFF98.
    return static_cast<std::uint16_t>(0u - sum);
}

std::optional<Bytes> EncodeFrame(std::uint8_t command, std::span<const std::uint8_t> payload) {
    if (payload.size() > kMaxPayload)
        return std::nullopt;
    Bytes out;
    out.reserve(payload.size() + 4);
    // L counts the command and the payload, so a 254-byte payload gives L = 255.
    out.push_back(static_cast<std::uint8_t>(payload.size() + 1));
    out.push_back(command);
    out.insert(out.end(), payload.begin(), payload.end());
    // The checksum covers everything pushed so far: L, the command and the payload.
    PutU16BE(out, SimChecksum(out));
    return out;
}

Bytes EncodeAck(std::uint8_t command) {
    const std::uint8_t payload[] = {command};
    // A one-byte payload is always within kMaxPayload, so the optional is never empty here.
    return *EncodeFrame(kAck, payload);
}

bool IsGoodFrame(std::span<const std::uint8_t> frame) {
    // A frame of L = 2 must be exactly 5 bytes long: the length byte, L bytes, then two checksum
    // bytes.
    if (frame.size() < 4 || frame[0] == 0 || frame.size() != std::size_t{frame[0]} + 3)
        return false;
    const std::uint16_t expected = SimChecksum(frame.first(frame.size() - 2));
    const std::uint16_t got =
        static_cast<std::uint16_t>((frame[frame.size() - 2] << 8) | frame[frame.size() - 1]);
    return expected == got;
}

void PutU16BE(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v));
}

void PutU32BE(Bytes& out, std::uint32_t v) {
    PutU16BE(out, static_cast<std::uint16_t>(v >> 16));
    PutU16BE(out, static_cast<std::uint16_t>(v));
}

void PutU16LE(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32LE(Bytes& out, std::uint32_t v) {
    PutU16LE(out, static_cast<std::uint16_t>(v));
    PutU16LE(out, static_cast<std::uint16_t>(v >> 16));
}

void PutU64LE(Bytes& out, std::uint64_t v) {
    PutU32LE(out, static_cast<std::uint32_t>(v));
    PutU32LE(out, static_cast<std::uint32_t>(v >> 32));
}

void PutU64BE(Bytes& out, std::uint64_t v) {
    PutU32BE(out, static_cast<std::uint32_t>(v >> 32));
    PutU32BE(out, static_cast<std::uint32_t>(v));
}

} // namespace sim
