#pragma once

// Generated recordings shared by the benchmarks, written once into $TMPDIR/<folder> and reused
// by later runs.

#include "tools/recgen/RecordingGenerator.h"

#include <QString>

#include <cstdint>

// The ".VLM" path of a recording of `spec` lasting `hours`, with `params` parameters coded
// firstCode, firstCode + 1, ..., at 10 samples a second and a fault batch every 10 minutes.
QString CachedRecording(const QString& folder, int hours, int params, std::uint16_t firstCode,
                        recgen::RecordingSpec spec = {});
