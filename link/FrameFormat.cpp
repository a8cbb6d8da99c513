/*
 * Computes the frame checksum and the frame length from L, and checks that a buffer holds a whole
 * frame whose last two bytes match.
 */
#include "link/FrameFormat.h"

namespace frameformat {

std::uint16_t Checksum(std::span<const std::uint8_t> bytes) {
    unsigned sum = 0;
    for (std::uint8_t b : bytes)
        sum += b;
    return static_cast<std::uint16_t>((0x10000u - (sum & 0xFFFFu)) & 0xFFFFu);
}

std::size_t FrameLength(std::span<const std::uint8_t> bytes) {
    if (bytes.empty() || bytes[0] == 0)
        return 0;
    return std::size_t{bytes[0]} + 3;
}

bool IsValidFrame(std::span<const std::uint8_t> bytes) {
    const std::size_t len = FrameLength(bytes);
    if (len == 0 || bytes.size() < len)
        return false;
    const std::size_t l = bytes[0];
    // The checksum covers bytes 0 to L and sits high byte first in bytes L + 1 and L + 2: the
    // bytes 01 0F give 0xFFF0.
    const std::uint16_t expected = Checksum(bytes.first(l + 1));
    return bytes[l + 1] == (expected >> 8) && bytes[l + 2] == (expected & 0xFF);
}

} // namespace frameformat
