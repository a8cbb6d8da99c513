#pragma once

// What the receiving threads of the session screens share: the channel lock taken in slices so
// that a stop request is seen, one frame read and parsed under it, a call to the screen on the
// main thread that the thread waits for, the keep-alive watch, and the screen's bounded wait for
// the thread to end. Such a thread never touches widgets or databases and holds no lock while
// its screen runs a call for it.

#include "link/TBufferCom.h"

#include <QThread>

#include <functional>

class QObject;
class TFrame;
class TKeepAlive;
class TSerial;

// A subclass ends its thread in its own destructor, before its members go.
class ReceivingThread : public QThread {
protected:
    // context is the screen's QObject, on the main thread.
    ReceivingThread(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QObject* context);

    // Starts the thread with a keep-alive count of its own: the probes of a thread before it,
    // whose answers a later exchange of its screen read, do not count against it.
    void StartReceiving();

    enum class ReadResult { Parsed, Nothing, Stopped };
    // Takes the lock and reads one frame: Parsed leaves the lock held (the frame is in the codec
    // and the keep-alive clock restarted); Nothing has let it go; Stopped: a stop was asked
    // before the lock came.
    ReadResult ReadParsed(TBufferCom& buf, int headMs, int tailMs);
    // Takes the lock, slice by slice; false once a stop is asked.
    bool TakeLock();
    // Runs call on the main thread and waits for it.
    void OnUiBlocking(const std::function<void()>& call);
    // The keep-alive watch of one turn: a probe written under the lock (waited for at most
    // lockMs), or after the last probe giveUp on the main thread and the port closed (which
    // needs no lock; the next turn finds it closed).
    void KeepAliveCheck(int lockMs, const std::function<void()>& giveUp);

public:
    // Keeps the main thread's events turning (user input excluded) until the thread has ended;
    // the caller has asked it to stop. A thread still running after interruptAfterMs is
    // interrupted.
    void JoinResponsive(int interruptAfterMs = 0);

protected:
    TSerial& FSerial;
    TFrame& FFrame;
    TKeepAlive& FKeepAlive;
    QObject* FContext;
};
