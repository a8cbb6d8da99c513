/*
 * Decodes the fixed 51-byte configuration record into a RecordingConfig by reading big-endian
 * 16-bit words at fixed offsets.
 */
#include "recorder/RecordingConfig.h"

namespace {

std::uint16_t Word(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>((b[at] << 8) | b[at + 1]);
}

} // namespace

std::optional<RecordingConfig> ParseRecordingConfig(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < RecordingConfig::kSize)
        return std::nullopt;
    RecordingConfig c;
    c.system = Word(bytes, 0);
    c.diagModel = Word(bytes, 2);
    for (std::size_t i = 0; i < RecordingConfig::kSlots; ++i)
        c.params[i] = Word(bytes, 9 + 2 * i);
    c.model = Word(bytes, 49);
    return c;
}
