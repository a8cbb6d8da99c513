#pragma once

// The simulator's own frame encoder and frame checker. Deliberately independent of link/: the
// program's codec and the simulator must not share a mistake.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace sim {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kAck = 0x55;
constexpr std::size_t kMaxPayload = 254; // L = 1 + payload must fit one byte

// Two checksum bytes (high, low) that make the frame's bytes add up to 0 modulo 65536.
std::uint16_t SimChecksum(std::span<const std::uint8_t> head);

// L, command, payload, checksum. Returns nothing when the payload is too long for one frame.
std::optional<Bytes> EncodeFrame(std::uint8_t command, std::span<const std::uint8_t> payload);

// The acknowledgement 02 55 <command> and its checksum.
Bytes EncodeAck(std::uint8_t command);

// True when frame is exactly one frame (L >= 1, L + 3 bytes) with a right checksum.
bool IsGoodFrame(std::span<const std::uint8_t> frame);

// Big-endian and little-endian helpers for building payloads.
void PutU16BE(Bytes& out, std::uint16_t v);
void PutU32BE(Bytes& out, std::uint32_t v);
void PutU16LE(Bytes& out, std::uint16_t v);
void PutU32LE(Bytes& out, std::uint32_t v);
void PutU64LE(Bytes& out, std::uint64_t v);
void PutU64BE(Bytes& out, std::uint64_t v);

} // namespace sim
