#include "session/ReaderTurns.h"

#include "link/FrameCommands.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"

#include <QThread>

namespace {
// How long a reader waits for the lock at a time before it looks at a stop request again.
constexpr int kLockSliceMs = 50;
} // namespace

bool TakeLockInSlices(TSerial& serial, const QThread& thread) {
    while (!thread.isInterruptionRequested()) {
        if (serial.WaitForLock(kLockSliceMs))
            return true;
    }
    return false;
}

void KeepAliveTurn(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, int lockMs,
                   const std::function<void()>& onGiveUp) {
    switch (keepAlive.Check()) {
    case KeepAliveAction::Nothing:
        break;
    case KeepAliveAction::SendProbe:
        if (serial.WaitForLock(lockMs)) {
            WriteRequest(serial, frame, reqKeepAlive);
            serial.Unlock();
        }
        break;
    case KeepAliveAction::GiveUp:
        onGiveUp();
        // Closing needs no lock; the reader's next turn finds the port closed.
        serial.Close();
        break;
    }
}
