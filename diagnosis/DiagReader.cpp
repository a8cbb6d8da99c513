/*
 * Runs the diagnosis screen's receive loop on its own thread. The loop polls the serial link,
 * reads parsed frames and passes each one to Handle. Every host call is posted to the context
 * thread through OnUi. A parsed frame arrives with the serial lock held, and each path through
 * Handle or AfterLinkLost releases it. If no link answer comes within LinkAnswerBoundMs, the link
 * is treated as inactive, and the loop ends on disconnect, interruption, a reset acknowledgement
 * or a lost link.
 */
#include "diagnosis/DiagReader.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"

#include <QElapsedTimer>

DiagReader::DiagReader(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, DiagReaderHost& host,
                       QObject* context, const DiagTimeouts& timeouts)
    : ReceivingThread(serial, frame, keepAlive, context), FHost(host), FTimeouts(timeouts) {}

DiagReader::~DiagReader() {
    // The destructor blocks until run has returned, so the thread stops using the serial, frame
    // and host references before the object goes.
    requestInterruption();
    wait();
}

void DiagReader::Begin() {
    // FRunning is set before the thread starts, so callers see it running at once.
    FRunning = true;
    StartReceiving();
}

void DiagReader::StopAndWait() {
    requestInterruption();
    JoinResponsive();
}

void DiagReader::run() {
    FRunning = true;
    TBufferCom buf(frameformat::kReceiveBuffer);
    QElapsedTimer sinceStart;
    sinceStart.start();
    while (!isInterruptionRequested()) {
        // A dropped connection asks the host to close the screen and ends the loop.
        if (!FSerial.Connected()) {
            OnUi([this] { FHost.RequestClose(); });
            break;
        }
        // A link that never answers its request is taken as lost.
        if (!FLinkAnswered && sinceStart.elapsed() > FTimeouts.LinkAnswerBoundMs) {
            // Marked first so that the timeout path runs at most once.
            FLinkAnswered = true;
            if (!TakeLock())
                break;
            if (AfterLinkLost(ansLinkInactive, true) == Next::End)
                break;
            continue;
        }
        // With nothing to read, the loop sleeps for 1 ms and still checks the keep-alive.
        if (FSerial.BytesIn() < 1) {
            QThread::msleep(1);
            WatchKeepAlive();
            continue;
        }
        const ReadResult read = ReadParsed(buf, FTimeouts.FrameHeadMs, FTimeouts.FrameTailMs);
        if (read == ReadResult::Stopped)
            break;
        // Handle releases the lock.
        if (read == ReadResult::Parsed && Handle() == Next::End)
            break;
        WatchKeepAlive();
    }
    FRunning = false;
}

// Called with the lock held; every path releases it.
DiagReader::Next DiagReader::Handle() {
    const std::uint8_t cmd = FFrame.cmd();
    const bool ack = FFrame.Ack();
    // An acknowledged reset request ends the thread.
    if (ack && cmd == reqReset) {
        FSerial.Unlock();
        return Next::End;
    }
    // Scanner messages are handled before the command switch and leave the loop running.
    if (auto m = TakeScannerMessage(FSerial, FFrame)) {
        FSerial.Unlock();
        if (m->cmd == ansRemoveMessages)
            OnUi([this] { FHost.RemoveDiagMessages(); });
        else
            OnUi([this, msg = *m] { FHost.ProcessDiagMessages(msg); });
        return Next::GoOn;
    }
    switch (cmd) {
    case ansEcuId:
        OnUi([this] { FHost.CodigoUCE(); });
        break;
    case ansInfoText:
        if (!ack)
            OnUi([this] { FHost.InfoTxt(); });
        break;
    case ansValidParams:
        if (!ack && FFrame.FlagParametroValido)
            OnUi([this] { FHost.ConfiguraParametros(); });
        break;
    case ansFaultsDone:
        if (!ack)
            OnUi([this] { FHost.MostraFalhas(); });
        break;
    case ansFaultsCleared:
        if (!ack)
            OnUi([this] { FHost.FimApagaFalhas(); });
        break;
    case ansLinkActive:
        if (ack)
            break;
        FLinkAnswered = true;
        // The ECU id is requested while the lock is still held, and the keep-alive is enabled only
        // once the link has answered.
        WriteRequest(FSerial, FFrame, reqReadEcuId);
        OnUi([this] {
            FHost.ProtocoloAtivo();
            FHost.HabilitaBotoes();
        });
        FKeepAlive.SetEnabled(true);
        break;
    case ansRequestUnavailable:
        if (ack)
            break;
        FSerial.Unlock();
        // An unavailable request only shows the dialog, and the screen stays.
        OnUi([this] { FHost.ProtocolDialog(ansRequestUnavailable); });
        return Next::GoOn;
    case ansProtocolNotFound:
    case ansProtocolUnsupported:
    case ansLinkInactive:
        if (ack)
            break;
        FLinkAnswered = true;
        // "Protocol not found" keeps the screen open with its controls enabled; the other two
        // close it.
        return AfterLinkLost(cmd, cmd != ansProtocolNotFound);
    case ansEvent50:
    case ansEvent51:
        if (!ack) {
            // Event frames are acknowledged at once with an ack frame for the same command.
            FFrame.BuildAck(cmd);
            FSerial.Write(FFrame.Frame);
        }
        break;
    default:
        break;
    }
    FSerial.Unlock();
    return Next::GoOn;
}

// Called with the lock held: the dialog without the lock, then the reset under it again, then
// the screen closes or, after "protocol not found", stays with its controls enabled.
DiagReader::Next DiagReader::AfterLinkLost(std::uint8_t cmd, bool closeScreen) {
    FSerial.Unlock();
    OnUi([this, cmd] { FHost.ProtocolDialog(cmd); });
    // If the lock cannot be taken in time, the reset is skipped, but the screen is still closed or
    // re-enabled.
    if (FSerial.WaitForLock(FTimeouts.LockMs)) {
        StepChannel ch = BlockingChannel(FSerial, FFrame);
        ResetScanner(ch, 1, FTimeouts.ProtocolResetMs);
        FSerial.Unlock();
    }
    if (closeScreen)
        OnUi([this] { FHost.RequestClose(); });
    else
        OnUi([this] { FHost.HabilitaBotoes(); });
    return Next::End;
}

void DiagReader::WatchKeepAlive() {
    // Passes the lock wait and the host's Disconectado as the callback to the shared keep-alive
    // check.
    ReceivingThread::KeepAliveCheck(FTimeouts.LockMs, [this] { FHost.Disconectado(); });
}
