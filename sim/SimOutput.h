#pragma once

#include "sim/SimFrame.h"

#include <cstdint>
#include <string>

namespace sim {

// One thing the simulator sends: a frame, file content, bytes that are no frame, or the end of
// the line. delayMs counts from the moment the item before it has been sent.
struct SimOutput {
    enum class Kind { Frame, BadFrame, HalfFrame, Raw, Garbage, HangUp };
    Kind kind = Kind::Frame;
    Bytes bytes;
    int delayMs = 0;
    std::string note; // the file name for Raw; free text otherwise
    // A live-stream frame (also when spoiled), and the value of the first Counter parameter in
    // it (-1: none).
    bool stream = false;
    std::int64_t counter = -1;

    static SimOutput Of(Bytes frame, int delayMs = 0) {
        return {Kind::Frame, std::move(frame), delayMs, {}};
    }
};

} // namespace sim
