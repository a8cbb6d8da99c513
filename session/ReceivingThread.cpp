/*
 * Shared base for the session screens' reader threads. A subclass's loop takes the channel lock
 * through TakeLock or ReadParsed, runs screen code on the main thread through OnUiBlocking, and
 * watches the line with KeepAliveCheck. The screen stops the thread with JoinResponsive.
 */
#include "session/ReceivingThread.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <algorithm>

namespace {
// How long a thread waits for the lock at a time before it looks at a stop request again.
constexpr int kLockSliceMs = 50;
} // namespace

ReceivingThread::ReceivingThread(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive,
                                 QObject* context)
    : FSerial(serial), FFrame(frame), FKeepAlive(keepAlive), FContext(context) {}

void ReceivingThread::StartReceiving() {
    FKeepAlive.Reset();
    start();
}

bool ReceivingThread::TakeLock() {
    while (!isInterruptionRequested()) {
        if (FSerial.WaitForLock(kLockSliceMs))
            return true;
    }
    return false;
}

ReceivingThread::ReadResult ReceivingThread::ReadParsed(TBufferCom& buf, int headMs, int tailMs) {
    if (!TakeLock())
        return ReadResult::Stopped;
    std::fill(buf.begin(), buf.end(), 0);
    if (FSerial.ReadFrame(buf, headMs, tailMs)) {
        FKeepAlive.Reset();
        if (FFrame.Parse(buf.data(), static_cast<int>(frameformat::FrameLength(buf))))
            return ReadResult::Parsed;
    }
    // A read that got nothing and a frame that failed to parse both let the lock go.
    FSerial.Unlock();
    return ReadResult::Nothing;
}

void ReceivingThread::OnUiBlocking(const std::function<void()>& call) {
    // Blocks this thread until the call returns. A main thread stuck in a plain wait on this
    // thread would never run the call, which is why JoinResponsive keeps events turning.
    QMetaObject::invokeMethod(FContext, call, Qt::BlockingQueuedConnection);
}

void ReceivingThread::KeepAliveCheck(int lockMs, const std::function<void()>& giveUp) {
    switch (FKeepAlive.Check()) {
    case KeepAliveAction::Nothing:
        break;
    case KeepAliveAction::SendProbe:
        if (FSerial.WaitForLock(lockMs)) {
            WriteRequest(FSerial, FFrame, reqKeepAlive);
            FSerial.Unlock();
        }
        break;
    case KeepAliveAction::GiveUp:
        OnUiBlocking(giveUp);
        FSerial.Close();
        break;
    }
}

void ReceivingThread::JoinResponsive(int interruptAfterMs) {
    // With the default of 0 the deadline has already passed, so interruption is asked after the
    // first 10 ms wait.
    const QDeadlineTimer interruptAt(interruptAfterMs);
    // The thread may be waiting for a call to the main thread at this moment.
    while (!wait(10)) {
        if (interruptAt.hasExpired())
            requestInterruption();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    }
}
