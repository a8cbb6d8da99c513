#pragma once

// A finished recording for the simulated scanner to hold: the configuration "DIAGFILE.LOG"
// (51 bytes) and the recorded data "LOGFILE.LOG" (frames with 8-byte time marks), either
// generated here or read from a stored ".VLM"/".CFG" pair.

#include "sim/Scenario.h"
#include "tools/recgen/DemoVehicle.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

inline constexpr const char* kLogFileName = "LOGFILE.LOG";
inline constexpr const char* kConfigFileName = "DIAGFILE.LOG";
inline constexpr std::size_t kConfigSize = 51;

// Unless changed, the demo vehicle's system with its eight parameters that have limits. Slot k
// carries the demo vehicle's k-th signal in that signal's format, whatever code it is given.
struct RecordingSpec {
    std::uint16_t systemCode = recgen::demo::kSystem;
    std::uint16_t modelCode = recgen::demo::kModel;
    std::uint16_t modelDiagCode = recgen::demo::kDiagModel;
    std::array<std::uint8_t, 5> adapterProgramming = recgen::demo::kAdapterProgramming;
    std::vector<std::uint16_t> parameters = DemoParameterCodes(); // at most 8
    std::optional<std::uint16_t> year = recgen::demo::kYear;      // answer slot 0 when set
    std::uint32_t samples = 6000;                                 // one 0x35 record per sample
    std::uint32_t intervalMs = 100; // time between samples; time marks count milliseconds
    // A fault list in the middle of every this many samples (0: none).
    std::uint32_t faultBatchEvery = 2000;

    static std::vector<std::uint16_t> DemoParameterCodes();
};

struct RecordingPair {
    Bytes config; // DIAGFILE.LOG
    Bytes log;    // LOGFILE.LOG
};

RecordingPair GenerateRecording(const RecordingSpec& spec);

// The smallest spec whose data reaches at least bytes (for transfer tests and benchmarks).
RecordingSpec SpecForSize(std::size_t bytes);

// Reads NAME.VLM and the NAME.CFG beside it (either case of the extension).
std::optional<RecordingPair> LoadRecordingPair(const QString& vlmPath, QString* error);

// Puts the pair into the scenario's files as the recorder's two files in folder 0.
void HoldRecording(Scenario& scenario, RecordingPair pair);

} // namespace sim
