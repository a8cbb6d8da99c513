#pragma once

// The turns the receiving threads of the screens have in common: taking the channel lock while
// no stop is asked, and the keep-alive's look at the line.

#include <functional>

class QThread;
class TFrame;
class TKeepAlive;
class TSerial;

// Waits for the channel lock a slice at a time, looking at the thread's interruption request
// between slices. False, without the lock, once it is asked.
bool TakeLockInSlices(TSerial& serial, const QThread& thread);

// A probe when one is due, written under the lock if it comes within lockMs; when the keep-alive
// gives up, onGiveUp, then the port closes.
void KeepAliveTurn(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, int lockMs,
                   const std::function<void()>& onGiveUp);
