/*
 * Runs the screen's receiving loop. Each round pauses, ends the loop if the port is gone, reads at
 * most one parsed frame and passes it to Handle, then runs the keep-alive check. Handle sends
 * acknowledgements to HandleAck, scanner messages to the shared message taker, and everything else
 * through a switch on the command. Every path releases the channel lock that the read leaves held.
 * Calls into the screen go through OnUi, which wraps them in the host's thread-call counter so the
 * screen's close waits while they run.
 */
#include "actuators/TatuadorThread.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"

namespace {

// The length byte a frame needs to carry every field its handling reads; shorter frames are
// acknowledged and not shown.
int NeededLength(std::uint8_t cmd) {
    switch (cmd) {
    case ansSignalMessage:
        return 5;
    case ansDataEntry:
        return 6;
    case ansMessage46:
    case ansMessage47:
    case ansTimedMessage:
        return 7;
    case ansMessage:
    case ansTimedTextMessage:
        return 9;
    // A command not listed has no minimum: 0 accepts any length byte.
    default:
        return 0;
    }
}

bool IsButtonCommand(std::uint8_t cmd) {
    switch (cmd) {
    case reqActuatorButton1:
    case reqActuatorButton2:
    case reqActuatorButton3:
    case reqAdjustButton1:
    case reqAdjustButton2:
    case reqAdjustButton3:
        return true;
    default:
        return false;
    }
}

} // namespace

TatuadorThread::TatuadorThread(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive,
                               AtuadorHost& host, QObject* context, Test test,
                               const ActuatorTimeouts& timeouts)
    : ReceivingThread(serial, frame, keepAlive, context), FHost(host), FTest(test),
      FTimeouts(timeouts) {}

TatuadorThread::~TatuadorThread() {
    requestInterruption();
    wait();
}

void TatuadorThread::Begin() {
    // The status is raised before the thread starts, so Running reports true as soon as Begin
    // returns, before the first round of run.
    status = 1;
    StartReceiving();
}

void TatuadorThread::StopAndWait() {
    requestInterruption();
    JoinResponsive();
}

void TatuadorThread::OnUi(const std::function<void()>& call) {
    // The counter brackets the call so a close timer that fires during a dialog shown by the call
    // is put off. The call is captured by reference, which relies on OnUiBlocking waiting for it.
    OnUiBlocking([this, &call] {
        FHost.ThreadCallBegins();
        call();
        FHost.ThreadCallEnds();
    });
}

void TatuadorThread::run() {
    TBufferCom buf(frameformat::kReceiveBuffer);
    while (!isInterruptionRequested()) {
        QThread::msleep(static_cast<unsigned long>(FTimeouts.RoundPauseMs));
        if (!FSerial.Connected()) {
            // The close is queued to the context's thread rather than waited for, since the loop
            // breaks straight after.
            QMetaObject::invokeMethod(
                FContext, [host = &FHost] { host->CloseAsked(); }, Qt::QueuedConnection);
            break;
        }
        if (FSerial.BytesIn() > 0) {
            // ReadParsed waits FrameHeadMs for a frame's first bytes and then FrameTailMs for the
            // rest. Stopped ends the loop, and any result other than Parsed skips handling this
            // round.
            const ReadResult read = ReadParsed(buf, FTimeouts.FrameHeadMs, FTimeouts.FrameTailMs);
            if (read == ReadResult::Stopped)
                break;
            if (read == ReadResult::Parsed)
                Handle(buf[0]);
        }
        // The check runs every round, whether or not a frame came. Its lost-link report is
        // bracketed by the same counter calls that OnUi uses.
        KeepAliveCheck(FTimeouts.LockMs, [this] {
            FHost.ThreadCallBegins();
            FHost.ProcessaDisconectado();
            FHost.ThreadCallEnds();
        });
    }
    // Status drops to 0 on both the interruption exit and the break exits, so Running turns false.
    status = 0;
}

void TatuadorThread::Acknowledge(std::uint8_t cmd) {
    FFrame.BuildAck(cmd);
    FSerial.Write(FFrame.Frame);
}

void TatuadorThread::HandleAck(std::uint8_t cmd) {
    // The scanner took a button command. The lock is released before the call into the screen, and
    // the buttons are then enabled again.
    if (IsButtonCommand(cmd)) {
        FSerial.Unlock();
        OnUi([this] { FHost.HabilitaBotoes(); });
        return;
    }
    if (cmd == reqAdjustExit) {
        FSerial.Unlock();
        OnUi([this] { FHost.CloseAsked(); });
        return;
    }
    if (cmd == reqStopStream) {
        // The stream has stopped: the test may end.
        if (FTest.atuador) {
            // The end command matches the test's kind and carries its code. It is written while
            // the lock is still held, and the lock is released at the end of the method.
            FFrame.SetAtuador(FTest.codigo);
            WriteRequest(FSerial, FFrame, reqActuatorExit);
        } else {
            FFrame.SetAjuste(FTest.codigo);
            WriteRequest(FSerial, FFrame, reqAdjustExit);
        }
    }
    FSerial.Unlock();
}

void TatuadorThread::Handle(int length) {
    const std::uint8_t cmd = FFrame.cmd();
    if (FFrame.Ack()) {
        HandleAck(cmd);
        return;
    }
    // Example: a timed message whose length byte is 6 is shorter than its needed 7. It is still
    // acknowledged and unlocked, but it is not shown.
    const bool whole = length >= NeededLength(cmd);
    if (auto m = TakeScannerMessage(FSerial, FFrame)) {
        FSerial.Unlock();
        if (m->cmd == ansRemoveMessages)
            OnUi([this] { FHost.RemoveMensagens(); });
        else if (whole)
            OnUi([this, msg = *m] { FHost.ProcessaMensagens(msg); });
        return;
    }
    // Read before any Acknowledge, which builds the ack in the same frame object.
    const int diagMsg = FFrame.DiagMsg();
    switch (cmd) {
    case ansParamValues: {
        // The values are moved out of the shared frame before the lock is released. They are
        // captured by reference, which holds because OnUi waits for the call.
        std::vector<TPIDResult> values = FFrame.PIDResults.TakeValues();
        FSerial.Unlock();
        OnUi([this, &values] { FHost.ProcessaParam(values); });
        return;
    }
    case ansLinkInactive:
        FSerial.Unlock();
        OnUi([this] { FHost.ProcessaProtocoloInativo(); });
        // The next round finds the port closed and closes the screen.
        FSerial.Close();
        return;
    case ansActuatorEnd1:
    case ansActuatorEnd2:
        // The acknowledgement is written while the channel is still held, and only then is the
        // lock released.
        Acknowledge(cmd);
        FSerial.Unlock();
        OnUi([this] { FHost.CloseAsked(); });
        return;
    case ansMessage46:
    case ansMessage47:
        FSerial.Unlock();
        if (whole)
            OnUi([this, diagMsg] { FHost.ProcessaMensagem46(diagMsg); });
        return;
    case ansSignalMessage:
        Acknowledge(cmd);
        FSerial.Unlock();
        if (whole)
            OnUi([this, diagMsg] { FHost.ProcessaMsgSinalizacao(diagMsg); });
        return;
    case ansEvent50:
    case ansEvent51:
        Acknowledge(cmd);
        // Events are only acknowledged; the break leads to the shared unlock below.
        break;
    case ansTimedMessage: {
        // The time is read before Acknowledge, like diagMsg above.
        const int time = FFrame.DiagMsgTime();
        Acknowledge(cmd);
        FSerial.Unlock();
        if (whole)
            OnUi([this, diagMsg, time] { FHost.ProcessaMensagensTemporizada(diagMsg, time); });
        return;
    }
    case ansDataEntry: {
        const int size = FFrame.TamanhoDado();
        Acknowledge(cmd);
        if (!whole) {
            // Nothing to ask: the scanner gets the empty answer a cancelled entry gives.
            FFrame.SetEntradaDados({});
            WriteRequest(FSerial, FFrame, reqDataEntry);
            // After the empty answer is written, the break leads to the shared unlock.
            break;
        }
        FSerial.Unlock();
        OnUi([this, diagMsg, size] { FHost.ProcessaEntradaDados(diagMsg, size); });
        return;
    }
    default:
        break;
    }
    // Reached by events, by a short data entry and by unlisted commands. Every other case returns
    // after releasing the lock itself.
    FSerial.Unlock();
}
