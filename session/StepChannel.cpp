/*
 * Builds the three kinds of StepChannel a step can run over, each filling read, wait and pause
 * with a different way of spending the time on the same link and codec. The responsive kind hands
 * waits to the responsive helpers, the blocking kind calls the port directly, and the sliced kind
 * cuts every wait into short pieces through Sliced, so a cancel is seen between pieces. Only the
 * sliced kind replaces cancelled.
 */
#include "session/StepChannel.h"

#include "link/ResponsiveWait.h"
#include "link/TSerial.h"

#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

StepChannel ResponsiveChannel(TSerial& serial, TFrame& frame) {
    StepChannel ch{serial, frame, {}, {}, {}};
    // The lambdas hold serial by reference, so the channel must not outlive its TSerial.
    ch.read = [&serial](TBufferCom& buf, int ms) { return ReadFrameResponsive(serial, buf, ms); };
    ch.wait = [&serial](TBufferCom& buf, const std::vector<std::uint8_t>& cmds, bool isAck,
                        int ms) { return WaitFrameResponsive(serial, buf, cmds, isAck, ms); };
    ch.pause = [](int ms) { PauseResponsive(ms); };
    return ch;
}

StepChannel BlockingChannel(TSerial& serial, TFrame& frame) {
    StepChannel ch{serial, frame, {}, {}, {}};
    ch.read = [&serial](TBufferCom& buf, int ms) {
        // A closed port gives false at once, without a read call.
        return serial.Connected() && serial.ReadFrame(buf, ms);
    };
    ch.wait = [&serial](TBufferCom& buf, const std::vector<std::uint8_t>& cmds, bool isAck,
                        int ms) {
        return serial.Connected() && serial.WaitFrame(buf, cmds, isAck, ms);
    };
    ch.pause = [](int ms) { QThread::msleep(static_cast<unsigned long>(ms)); };
    return ch;
}

namespace {

// Runs one slice after another until a slice succeeds, the time is up, the port closes or the
// caller cancels.
template <typename Slice>
bool Sliced(TSerial& serial, const std::atomic<bool>& cancel, int sliceMs, int ms, Slice slice) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        // Checked before every slice, so a cancel or a closed port ends the wait at most one slice
        // late.
        if (cancel.load() || !serial.Connected())
            return false;
        const qint64 left = ms - t.elapsed();
        if (left <= 0)
            return false;
        // Each slice is the smaller of sliceMs and the time left: with ms 1000 and sliceMs 300 the
        // slices are about 300, 300, 300 and 100.
        if (slice(static_cast<int>(std::min<qint64>(sliceMs, left))))
            return true;
    }
}

} // namespace

StepChannel SlicedChannel(TSerial& serial, TFrame& frame, const std::atomic<bool>& cancel,
                          int sliceMs, int tailMs) {
    StepChannel ch{serial, frame, {}, {}, {}};
    ch.read = [&serial, &cancel, sliceMs, tailMs](TBufferCom& buf, int ms) {
        return Sliced(serial, cancel, sliceMs, ms,
                      [&](int slice) { return serial.ReadFrame(buf, slice, tailMs); });
    };
    ch.wait = [&serial, &cancel, sliceMs](TBufferCom& buf, const std::vector<std::uint8_t>& cmds,
                                          bool isAck, int ms) {
        return Sliced(serial, cancel, sliceMs, ms,
                      [&](int slice) { return serial.WaitFrame(buf, cmds, isAck, slice); });
    };
    ch.pause = [&serial, &cancel, sliceMs](int ms) {
        // This slice never succeeds, so the pause sleeps until the time is up, a cancel comes or
        // the port closes; the result is dropped.
        Sliced(serial, cancel, sliceMs, ms, [](int slice) {
            QThread::msleep(static_cast<unsigned long>(slice));
            return false;
        });
    };
    ch.cancelled = [&cancel] { return cancel.load(); };
    return ch;
}
