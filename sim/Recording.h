#pragma once

// A finished recording for the simulated scanner to hold: the configuration "DIAGFILE.LOG"
// (51 bytes) and the recorded data "LOGFILE.LOG" (frames with 8-byte time marks), either
// generated here or read from a stored ".VLM"/".CFG" pair.

#include "sim/Scenario.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace sim {

inline constexpr const char* kLogFileName = "LOGFILE.LOG";
inline constexpr const char* kConfigFileName = "DIAGFILE.LOG";
inline constexpr std::size_t kConfigSize = 51;

struct RecordingSpec {
    std::uint16_t systemCode = 700;
    std::uint16_t modelCode = 700;
    std::uint16_t modelDiagCode = 0x0700;
    std::vector<std::uint16_t> parameters = {0x000C, 0x000D, 0x0005, 0x0042}; // at most 8
    std::uint32_t samples = 6000;         // one 0x35 record per sample
    std::uint32_t intervalMs = 100;       // time between samples; time marks count milliseconds
    std::uint32_t faultBatchEvery = 3000; // a fault list every this many samples (0: none)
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
