#pragma once

// Generates recordings as the scanner stores them: the 51-byte configuration (".CFG") and the
// data stream (".VLM") of frames with 8-byte time marks. The frames are encoded here, on their
// own, so that a mistake of the program's codec cannot hide in the files it is tested with.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace recgen {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kFaultText = 0x16;
constexpr std::uint8_t kFaultsKind1 = 0x32;
constexpr std::uint8_t kFaultKind2 = 0x34;
constexpr std::uint8_t kParamValues = 0x35;
constexpr std::uint8_t kFaultsKind0 = 0x36;
constexpr std::uint8_t kFaultsDone = 0x37;
constexpr std::uint8_t kTimeMark = 0x39;

// One whole frame: L, command, payload, checksum (high byte first).
Bytes EncodeFrame(std::uint8_t command, std::span<const std::uint8_t> payload);

// The configuration record; unused parameter slots hold 0xFFFF.
Bytes EncodeConfig(std::uint16_t system, std::uint16_t diagModel,
                   std::span<const std::uint16_t> params, std::uint16_t model);

struct ParamValue {
    std::uint16_t code = 0;
    std::uint8_t format = 0x21;
    // Sent as an IEEE single, big-endian; `raw` is used instead when rawBytes is set (texts).
    float value = 0;
    bool rawBytes = false;
    std::uint8_t raw[4] = {0, 0, 0, 0};
};

// Kind 1 fault entry: code high byte shared by the frame, then low byte, flags, extra message.
struct Kind1Fault {
    std::uint8_t low = 0;
    std::uint8_t flags = 0; // bits 4-7 state, bits 1-3 letter, bit 0 reserved
    std::uint8_t extra = 0;
};

// Builds a data stream record by record.
class RecordingWriter {
public:
    void Values(std::span<const ParamValue> values);
    void TimeMark(std::uint64_t mark); // a 0x39 record and its mark
    void FaultsKind0(std::uint8_t group, std::span<const std::uint8_t> codes);
    void FaultsKind1(std::uint8_t high, std::span<const Kind1Fault> faults);
    void FaultKind2(std::uint8_t first, std::uint8_t second);
    void FaultText(std::span<const std::uint8_t> code, std::uint8_t status, std::uint8_t extra);
    void FaultsDone(std::uint64_t mark); // 0x37 and the mark that follows it
    void Record(std::uint8_t command, std::span<const std::uint8_t> payload);
    void Raw(std::span<const std::uint8_t> bytes);
    // Spoils the checksum of the record that starts at `offset`.
    void CorruptChecksumAt(std::size_t offset);
    std::size_t Size() const { return fBytes.size(); }
    const Bytes& Data() const { return fBytes; }
    Bytes Take() { return std::move(fBytes); }

private:
    void Mark(std::uint64_t mark);
    Bytes fBytes;
};

struct Recording {
    Bytes cfg;
    Bytes vlm;
};

struct RecordingSpec {
    std::uint16_t system = 100;
    std::uint16_t model = 200;
    std::uint16_t diagModel = 0x1234;
    // Parameter codes and format bytes, at most eight.
    std::vector<std::uint16_t> params = {1, 2, 3};
    std::vector<std::uint8_t> formats; // defaults to 0x21 for every parameter
    double seconds = 10;
    double samplesPerSecond = 10;
    std::uint64_t marksPerSecond = 1000;
    // A batch of faults of every kind every faultEverySeconds (0: none).
    double faultEverySeconds = 0;
};

// Value of parameter slot `slot` at sample `i` (what the generated file carries).
float SampleValue(int slot, std::uint64_t i, double samplesPerSecond);

// A recording of spec.seconds * spec.samplesPerSecond samples: each sample is a time mark and one
// 0x35 record with all parameters. Fault batches hold a known kind 0 code, a kind 1 code, a
// reserved kind 1 code, an unknown kind 2 code and a text code.
Recording GenerateRecording(const RecordingSpec& spec);

// Writes base + ".CFG" and base + ".VLM"; false with the reason on error.
bool WriteRecording(const Recording& recording, const std::string& base, std::string* error);

} // namespace recgen
