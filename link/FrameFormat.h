#pragma once

// The wire frame: L, command, payload (L - 1 bytes), checksum high, checksum low.
// L counts the command and the payload, so a frame is L + 3 bytes long (4 to 258).

#include <cstddef>
#include <cstdint>
#include <span>

namespace frameformat {

constexpr std::size_t kMinFrame = 4;
constexpr std::size_t kMaxFrame = 258;
constexpr std::size_t kReceiveBuffer = 260;
constexpr std::uint8_t kAckCommand = 0x55;

// The checksum of the given bytes: (0x10000 - sum) mod 0x10000, sent high byte first.
std::uint16_t Checksum(std::span<const std::uint8_t> bytes);

// Length of the frame that starts at bytes[0] (L + 3), or 0 when bytes is empty or L is 0.
std::size_t FrameLength(std::span<const std::uint8_t> bytes);

// True when bytes holds a whole frame (L >= 1) whose checksum is right.
bool IsValidFrame(std::span<const std::uint8_t> bytes);

} // namespace frameformat
