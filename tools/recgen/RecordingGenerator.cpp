/*
 * Builds the byte images of a recording pair from a spec. EncodeConfig lays out the fixed
 * configuration record. RecordingWriter appends frames made by EncodeFrame, and unframed 8-byte
 * little-endian marks, to one growing buffer. GenerateRecording drives the writer once per sample:
 * a time mark, then one parameter-values frame, and every faultEvery samples a batch of fault
 * records closed by a done record that repeats the sample's mark. Take moves the buffer out at the
 * end, and WriteRecording stores both buffers as base.CFG and base.VLM.
 */
#include "tools/recgen/RecordingGenerator.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <numbers>

namespace recgen {

namespace {

// Appends v high byte first.
void PutBigEndian16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

// Opens in binary mode, so the bytes reach the file without newline translation. On any failure
// the reason goes to *error, which is dereferenced, so callers must pass a non-null pointer.
bool WriteFile(const std::string& path, const Bytes& bytes, std::string* error) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        *error = "cannot create " + path;
        return false;
    }
    // The close is checked as well, because buffered bytes may only fail to reach the file when
    // fclose flushes them.
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace

Bytes EncodeFrame(std::uint8_t command, std::span<const std::uint8_t> payload) {
    Bytes frame;
    frame.reserve(payload.size() + 4);
    // The length byte counts the command and the payload, but not itself or the checksum. For a
    // 2-byte payload it is 3. The cast keeps only the low 8 bits.
    frame.push_back(static_cast<std::uint8_t>(payload.size() + 1));
    frame.push_back(command);
    frame.insert(frame.end(), payload.begin(), payload.end());
    // The sum covers the length, command and payload bytes. For example, an empty 0x39 frame is 01
    // 39, so the sum is 0x3A and the checksum is 0x10000 - 0x3A = 0xFFC6, giving FF C6. A sum
    // whose low 16 bits are 0 gives 0x10000, which the cast turns into checksum 0.
    std::uint32_t sum = 0;
    for (std::uint8_t b : frame)
        sum += b;
    // The frame's bytes and the checksum, read as a big-endian word, add up to 0 modulo 65536.
    PutBigEndian16(frame, static_cast<std::uint16_t>(0x10000u - (sum & 0xFFFFu)));
    return frame;
}

// Lays out 2 + 2 bytes for system and diagModel, 5 zero bytes, eight 2-byte parameter slots, 24
// bytes of 0xFF and 2 bytes for model: 51 bytes in all.
Bytes EncodeConfig(std::uint16_t system, std::uint16_t diagModel,
                   std::span<const std::uint16_t> params, std::uint16_t model) {
    Bytes cfg;
    PutBigEndian16(cfg, system);
    PutBigEndian16(cfg, diagModel);
    cfg.insert(cfg.end(), 5, 0x00); // adapter programming
    // There are always exactly eight slots. Codes past the eighth are dropped, and missing ones
    // are padded with 0xFFFF.
    for (std::size_t i = 0; i < 8; ++i)
        PutBigEndian16(cfg, i < params.size() ? params[i] : 0xFFFF);
    cfg.insert(cfg.end(), 24, 0xFF); // answer slots
    PutBigEndian16(cfg, model);
    return cfg;
}

void RecordingWriter::Record(std::uint8_t command, std::span<const std::uint8_t> payload) {
    const Bytes frame = EncodeFrame(command, payload);
    fBytes.insert(fBytes.end(), frame.begin(), frame.end());
}

// The mark is written least significant byte first, with no frame or checksum. For example, 1000
// becomes E8 03 00 00 00 00 00 00.
void RecordingWriter::Mark(std::uint64_t mark) {
    for (int i = 0; i < 8; ++i)
        fBytes.push_back(static_cast<std::uint8_t>(mark >> (8 * i)));
}

void RecordingWriter::Values(std::span<const ParamValue> values) {
    // The payload is a zero byte and the value count (low 8 bits), then 7 bytes per value:
    // big-endian code, format, four data bytes. Three values make 23 payload bytes and a 27-byte
    // frame.
    Bytes payload{0x00, static_cast<std::uint8_t>(values.size())};
    for (const ParamValue& v : values) {
        PutBigEndian16(payload, v.code);
        payload.push_back(v.format);
        if (v.rawBytes) {
            payload.insert(payload.end(), v.raw, v.raw + 4);
        } else {
            // The float's bits are read as one word and written from the top byte down, giving a
            // big-endian IEEE single. For example, 100.0f is 0x42C80000, written as 42 C8 00 00.
            const auto bits = std::bit_cast<std::uint32_t>(v.value);
            for (int shift = 24; shift >= 0; shift -= 8)
                payload.push_back(static_cast<std::uint8_t>(bits >> shift));
        }
    }
    Record(kParamValues, payload);
}

// A time mark is an empty 0x39 frame followed by the 8 raw mark bytes, so a reader must take 8
// more bytes after that command.
void RecordingWriter::TimeMark(std::uint64_t mark) {
    Record(kTimeMark, {});
    Mark(mark);
}

// Four zero bytes, the group, the code count, then one byte per code.
void RecordingWriter::FaultsKind0(std::uint8_t group, std::span<const std::uint8_t> codes) {
    Bytes payload{0, 0, 0, 0, group, static_cast<std::uint8_t>(codes.size())};
    payload.insert(payload.end(), codes.begin(), codes.end());
    Record(kFaultsKind0, payload);
}

// Same header as kind 0 but with the shared high byte, then three bytes per entry.
void RecordingWriter::FaultsKind1(std::uint8_t high, std::span<const Kind1Fault> faults) {
    Bytes payload{0, 0, 0, 0, high, static_cast<std::uint8_t>(faults.size())};
    for (const Kind1Fault& f : faults) {
        payload.push_back(f.low);
        payload.push_back(f.flags);
        payload.push_back(f.extra);
    }
    Record(kFaultsKind1, payload);
}

void RecordingWriter::FaultKind2(std::uint8_t first, std::uint8_t second) {
    const std::uint8_t payload[] = {0, 0, first, second};
    Record(kFaultKind2, payload);
}

// The payload is 1, 0 and the code's length, then the code bytes, status and extra.
void RecordingWriter::FaultText(std::span<const std::uint8_t> code, std::uint8_t status,
                                std::uint8_t extra) {
    Bytes payload{1, 0, static_cast<std::uint8_t>(code.size())};
    payload.insert(payload.end(), code.begin(), code.end());
    payload.push_back(status);
    payload.push_back(extra);
    Record(kFaultText, payload);
}

void RecordingWriter::FaultsDone(std::uint64_t mark) {
    Record(kFaultsDone, {});
    Mark(mark);
}

// Appends the bytes as they are, without a frame or checksum.
void RecordingWriter::Raw(std::span<const std::uint8_t> bytes) {
    fBytes.insert(fBytes.end(), bytes.begin(), bytes.end());
}

// offset must be a frame's length byte L. The frame then spans L + 3 bytes, so offset + L + 2 is
// the checksum's low byte. For example, a time mark at offset 0 has L = 1, so index 3 flips from
// C6 to 9C. at() throws std::out_of_range past the end.
void RecordingWriter::CorruptChecksumAt(std::size_t offset) {
    const std::size_t low = offset + fBytes.at(offset) + 2;
    fBytes.at(low) ^= 0x5A;
}

// Each slot is a sine centred on 100 * (slot + 1), with amplitude 50 and a period of 30 + 7 * slot
// seconds. For example, slot 0 at sample 75 and 10 samples per second has t = 7.5 s and sin(pi/2)
// = 1, so the value is 150.
float SampleValue(int slot, std::uint64_t i, double samplesPerSecond) {
    const double t = static_cast<double>(i) / samplesPerSecond;
    const double period = 30.0 + 7.0 * slot;
    return static_cast<float>(100.0 * (slot + 1) +
                              50.0 * std::sin(2 * std::numbers::pi * t / period));
}

Recording GenerateRecording(const RecordingSpec& spec) {
    Recording out;
    out.cfg = EncodeConfig(spec.system, spec.diagModel, spec.params, spec.model);

    // Truncated toward zero: 10 s at 10 per second gives 100 samples, and 0.05 s gives none.
    const auto samples = static_cast<std::uint64_t>(spec.seconds * spec.samplesPerSecond);
    // At most eight parameters are sampled, matching the configuration's eight slots.
    const std::size_t n = std::min<std::size_t>(spec.params.size(), 8);
    // The period is in samples. A period shorter than one sample truncates to 0, which also turns
    // faults off.
    const auto faultEvery =
        spec.faultEverySeconds > 0
            ? static_cast<std::uint64_t>(spec.faultEverySeconds * spec.samplesPerSecond)
            : 0;

    RecordingWriter w;
    // Codes and formats are set once; the loop only refreshes the values.
    std::vector<ParamValue> values(n);
    for (std::size_t k = 0; k < n; ++k) {
        values[k].code = spec.params[k];
        values[k].format = k < spec.formats.size() ? spec.formats[k] : 0x21;
    }
    for (std::uint64_t i = 0; i < samples; ++i) {
        // The mark is i * marksPerSecond / samplesPerSecond, truncated. With 1000 marks and 10
        // samples per second, sample 15 gets mark 1500.
        const auto mark = static_cast<std::uint64_t>(static_cast<double>(i) *
                                                     static_cast<double>(spec.marksPerSecond) /
                                                     spec.samplesPerSecond);
        w.TimeMark(mark);
        for (std::size_t k = 0; k < n; ++k)
            values[k].value = SampleValue(static_cast<int>(k), i, spec.samplesPerSecond);
        w.Values(values);
        // A batch follows the last sample of each period: with faultEvery 50, after samples 49, 99
        // and so on, before the next time mark.
        if (faultEvery > 0 && i % faultEvery == faultEvery - 1) {
            const std::uint8_t kind0[] = {0x05};
            w.FaultsKind0(0x01, kind0);
            const Kind1Fault kind1[] = {{0x23, 0x52, 0x07}, {0x45, 0x03, 0x00}};
            w.FaultsKind1(0x01, kind1);
            w.FaultKind2(0xFE, 0xFE);
            const std::uint8_t text[] = {0x01, 0x23};
            w.FaultText(text, 2, 7);
            w.FaultsDone(mark);
        }
    }
    out.vlm = w.Take();
    return out;
}

// && skips the VLM when the CFG fails, so error then names the CFG. A failed VLM leaves the CFG
// file on disk.
bool WriteRecording(const Recording& recording, const std::string& base, std::string* error) {
    return WriteFile(base + ".CFG", recording.cfg, error) &&
           WriteFile(base + ".VLM", recording.vlm, error);
}

} // namespace recgen
