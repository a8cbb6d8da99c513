#pragma once

// Waits on the main thread that keep the windows painting: each blocks for at most a few
// milliseconds at a time and processes events in between (by default all but user input, so no
// click re-enters a half-finished handler). Every wait has a bound and ends at once when the
// port closes; one that runs out with the port open says so, with its bound, in the channel's
// traffic lines.

#include "link/TBufferCom.h"

#include <QEventLoop>

#include <cstdint>
#include <functional>
#include <vector>

class TSerial;

// Runs the event loop for up to ms milliseconds (the flags say which events).
void PauseResponsive(int ms,
                     QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

// Reads one frame with a good checksum into buf. False when none arrived within timeoutMs or the
// port is closed.
bool ReadFrameResponsive(TSerial& serial, TBufferCom& buf, int timeoutMs,
                         QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

// Reads frames until one that wanted takes and copies it into buf; the others are dropped. False
// when none came within timeoutMs or the port is closed.
bool WaitFrameResponsive(TSerial& serial, TBufferCom& buf,
                         const std::function<bool(const TBufferCom& frame)>& wanted, int timeoutMs,
                         QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

// The same, for a frame whose command is in cmds (isAck: an acknowledgement of one of them).
bool WaitFrameResponsive(TSerial& serial, TBufferCom& buf, const std::vector<std::uint8_t>& cmds,
                         bool isAck, int timeoutMs,
                         QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);
