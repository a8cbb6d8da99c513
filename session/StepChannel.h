#pragma once

// The channel a scanner session's steps talk through: the one link and codec, and how a wait is
// spent. On the main thread the waits keep the windows painting; on a worker thread they block.
// A step ends early when the port closes or its caller cancels.

#include "link/TBufferCom.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

class TFrame;
class TSerial;

struct StepChannel {
    TSerial& serial;
    TFrame& frame;
    std::function<bool(TBufferCom& buf, int ms)> read;
    std::function<bool(TBufferCom& buf, const std::vector<std::uint8_t>& cmds, bool isAck, int ms)>
        wait;
    std::function<void(int ms)> pause;
    // True when the caller gave up (a Back, a Cancel); checked between waits.
    std::function<bool()> cancelled = [] { return false; };
};

// Waits that keep the main thread's windows painting (user input excluded).
StepChannel ResponsiveChannel(TSerial& serial, TFrame& frame);
// Plain blocking waits, for a worker thread.
StepChannel BlockingChannel(TSerial& serial, TFrame& frame);
// Blocking waits for a worker thread that can be called off: every wait and pause is spent in
// slices of at most sliceMs (a frame already begun gets up to tailMs for its rest), and ends
// once cancel is set. cancel must outlive the channel.
StepChannel SlicedChannel(TSerial& serial, TFrame& frame, const std::atomic<bool>& cancel,
                          int sliceMs, int tailMs);
