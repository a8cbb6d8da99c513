// Feeds arbitrary recordings to the recording reader. The first byte chooses whether the records'
// checksums are mended first (so that decoding is reached, and good records follow damaged bytes
// for the reader to find again) and the next 51 bytes are the configuration. The same stream also
// gives the configuration read from its frames, as for a recording stored without one.

#include "link/TFrame.h"
#include "recorder/RecordingReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

void MendChecksums(std::vector<std::uint8_t>& b) {
    std::size_t at = 0;
    while (at < b.size()) {
        const std::size_t l = b[at];
        if (l == 0) {
            ++at; // a damaged byte; the records after it are mended too
            continue;
        }
        if (b.size() - at < l + 3)
            return;
        unsigned sum = 0;
        for (std::size_t i = at; i <= at + l; ++i)
            sum += b[i];
        const unsigned cks = (0x10000u - (sum & 0xFFFFu)) & 0xFFFFu;
        b[at + l + 1] = static_cast<std::uint8_t>(cks >> 8);
        b[at + l + 2] = static_cast<std::uint8_t>(cks & 0xFF);
        const std::uint8_t command = b[at + 1];
        at += l + 3;
        if (command == 0x37 || command == 0x39)
            at += 8;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 + RecordingConfig::kSize)
        return 0;
    const bool mend = (data[0] & 1) != 0;
    const auto config =
        ParseRecordingConfig(std::span<const std::uint8_t>(data + 1, RecordingConfig::kSize));
    std::vector<std::uint8_t> vlm(data + 1 + RecordingConfig::kSize, data + size);
    if (mend)
        MendChecksums(vlm);
    static TFrame codec;
    const RecordingData d = ReadRecording(vlm, *config, codec);
    for (const RecordedSeries& s : d.series)
        if (s.x.size() != s.y.size() || !std::is_sorted(s.x.begin(), s.x.end()))
            __builtin_trap();
    // The damaged stretches lie in the stream, in order, apart.
    std::size_t end = 0;
    for (const SkippedStretch& stretch : d.skipped) {
        if (stretch.bytes == 0 || stretch.offset < end ||
            stretch.offset + stretch.bytes > vlm.size())
            __builtin_trap();
        end = stretch.offset + stretch.bytes;
    }
    const RecordingConfig found = ConfigFromFrames(vlm, codec);
    for (std::size_t slot = 0; slot < RecordingConfig::kSlots; ++slot)
        for (std::size_t other = 0; other < slot; ++other)
            if (found.SlotUsed(slot) && found.params[slot] == found.params[other])
                __builtin_trap();
    return 0;
}
