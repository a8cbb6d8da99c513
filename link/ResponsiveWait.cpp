/*
 * Waits for frames on the main thread in short slices. Each ReadFrame call blocks for at most
 * kSliceMs, events are processed between calls, and one elapsed timer enforces the whole bound.
 * ReadFrameResponsive reads a single frame. WaitFrameResponsive reads into a scratch buffer, drops
 * frames the predicate rejects, and copies the first accepted frame into the caller's buffer. A
 * wait that runs out is logged with its bound only while the port is still open.
 */
#include "link/ResponsiveWait.h"

#include "link/FrameFormat.h"
#include "link/TSerial.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <algorithm>

namespace {

// Longest single block of the main thread while a frame is awaited.
constexpr int kSliceMs = 10;
// A frame's tail follows its head within this (258 bytes take 45 ms at the line rate).
constexpr int kTailMs = 500;

} // namespace

void PauseResponsive(int ms, QEventLoop::ProcessEventsFlags flags) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        QCoreApplication::processEvents(flags, kSliceMs);
        // Sleeping after processEvents keeps the loop from spinning. The sleep is capped at the
        // time left, so the pause overshoots ms by at most about one slice.
        const qint64 left = ms - t.elapsed();
        if (left > 0)
            QThread::msleep(static_cast<unsigned long>(std::min<qint64>(left, kSliceMs)));
    }
}

namespace {

bool ReadFrameWithin(TSerial& serial, TBufferCom& buf, int timeoutMs,
                     QEventLoop::ProcessEventsFlags flags) {
    QElapsedTimer t;
    t.start();
    for (;;) {
        if (!serial.Connected())
            return false;
        const qint64 left = timeoutMs - t.elapsed();
        // Clamping turns an overrun into a zero wait rather than a negative one; for example, 3 ms
        // left gives a slice of 3.
        const int slice = static_cast<int>(std::clamp<qint64>(left, 0, kSliceMs));
        // The tail limit is timeoutMs, raised to at least kSliceMs and capped at kTailMs: a 2 ms
        // wait gives 10, a 2000 ms wait gives 500.
        if (serial.ReadFrame(buf, slice, std::min(kTailMs, std::max(timeoutMs, kSliceMs))))
            return true;
        // The check comes after the read, so a timeoutMs of 0 still makes one read attempt.
        if (t.elapsed() >= timeoutMs)
            return false;
        QCoreApplication::processEvents(flags);
    }
}

bool RanOut(TSerial& serial, int timeoutMs) {
    if (serial.Connected())
        serial.LogTimeOut(timeoutMs);
    return false;
}

} // namespace

bool ReadFrameResponsive(TSerial& serial, TBufferCom& buf, int timeoutMs,
                         QEventLoop::ProcessEventsFlags flags) {
    return ReadFrameWithin(serial, buf, timeoutMs, flags) || RanOut(serial, timeoutMs);
}

bool WaitFrameResponsive(TSerial& serial, TBufferCom& buf,
                         const std::function<bool(const TBufferCom& frame)>& wanted, int timeoutMs,
                         QEventLoop::ProcessEventsFlags flags) {
    QElapsedTimer t;
    t.start();
    TBufferCom work(frameformat::kReceiveBuffer);
    for (;;) {
        const qint64 left = timeoutMs - t.elapsed();
        if (left <= 0 || !ReadFrameWithin(serial, work, static_cast<int>(left), flags))
            return RanOut(serial, timeoutMs);
        if (wanted(work)) {
            const std::size_t length = frameformat::FrameLength(work);
            if (buf.size() < length)
                buf.resize(length);
            std::copy_n(work.begin(), length, buf.begin());
            return true;
        }
        // Zeroes the scratch buffer so no byte of the rejected frame remains in it for the next
        // read.
        std::fill(work.begin(), work.end(), 0);
    }
}

bool WaitFrameResponsive(TSerial& serial, TBufferCom& buf, const std::vector<std::uint8_t>& cmds,
                         bool isAck, int timeoutMs, QEventLoop::ProcessEventsFlags flags) {
    const auto listed = [&](std::uint8_t c) {
        return std::find(cmds.begin(), cmds.end(), c) != cmds.end();
    };
    return WaitFrameResponsive(
        serial, buf,
        [&](const TBufferCom& f) {
            // For an acknowledgement, byte 1 must be the ack command and byte 2 a listed command;
            // otherwise byte 1 itself must be listed.
            return isAck ? (f[1] == frameformat::kAckCommand && listed(f[2])) : listed(f[1]);
        },
        timeoutMs, flags);
}
