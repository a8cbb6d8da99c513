#pragma once

// Recordings of the demo vehicle (DemoVehicle.h): a configuration and data that the recording
// viewer names and scales from the demo catalogue.

#include "tools/recgen/RecordingGenerator.h"

#include <cstdint>

namespace recgen {

struct DemoRecordingSpec {
    double seconds = 30 * 60;
    double samplesPerSecond = 10;
    std::uint64_t marksPerSecond = 1000;
    int parameters = 8; // the first this many of the demo vehicle's eight parameters
    // A fault list in the middle of every this many seconds; 0: none; below 0: three, spread
    // over the drive.
    double faultEverySeconds = -1;
};

Recording GenerateDemoRecording(const DemoRecordingSpec& spec);

} // namespace recgen
