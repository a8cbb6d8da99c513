#pragma once

// The recording configuration as stored beside a recording (".CFG"): the 51-byte record the
// scanner was programmed with. Multi-byte numbers are big-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

struct RecordingConfig {
    static constexpr std::size_t kSize = 51;
    static constexpr std::size_t kSlots = 8;
    static constexpr std::uint16_t kEmptySlot = 0xFFFF;

    std::uint16_t system = 0;
    std::uint16_t diagModel = 0; // read, not used
    std::array<std::uint16_t, kSlots> params{};
    std::uint16_t model = 0;

    bool SlotUsed(std::size_t slot) const { return params[slot] != kEmptySlot; }
};

// Nothing when fewer than kSize bytes are given.
std::optional<RecordingConfig> ParseRecordingConfig(std::span<const std::uint8_t> bytes);
