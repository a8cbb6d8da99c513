// The actuator screen's own requests: the start sequence, the command buttons and Back.
#include "actuators/TfrmAtuadores.h"

#include "data/MessageDlg.h"
#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/ResponsiveWait.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"
#include "ui/ScannerMessageView.h"

#include <QCoreApplication>
#include <QPushButton>
#include <QTimer>

namespace {

struct Commands {
    std::uint8_t select, start, exit;
    std::array<std::uint8_t, 3> buttons;
    std::uint8_t refused;
};

constexpr Commands kActuator{reqActuatorSelect,
                             reqActuatorStart,
                             reqActuatorExit,
                             {reqActuatorButton1, reqActuatorButton2, reqActuatorButton3},
                             ansActuatorRefused};
constexpr Commands kAdjustment{reqAdjustSelect,
                               reqAdjustStart,
                               reqAdjustExit,
                               {reqAdjustButton1, reqAdjustButton2, reqAdjustButton3},
                               ansAdjustRefused};

} // namespace

void TfrmAtuadores::SetTestCode() {
    if (FAtuador)
        FFrame.SetAtuador(FCodigo);
    else
        FFrame.SetAjuste(FCodigo);
}

bool TfrmAtuadores::Exchange(std::uint8_t cmd, const std::vector<std::uint8_t>& awaited, bool isAck,
                             int ms) {
    if (!WriteRequest(FSerial, FFrame, cmd))
        return false;
    TBufferCom buf(frameformat::kReceiveBuffer);
    if (!WaitFrameResponsive(FSerial, buf, awaited, isAck, ms)) {
        WaitRanOut();
        return false;
    }
    return FFrame.Parse(buf.data(), static_cast<int>(frameformat::FrameLength(buf)));
}

void TfrmAtuadores::WaitRanOut() {
    if (FSerial.Connected())
        ++FWaitsRunOut;
}

// Reads until the selection's acknowledgement or its refusal; a frame of an earlier exchange
// that comes first is not taken for the answer.
bool TfrmAtuadores::SelectionRefused() {
    const Commands& c = FAtuador ? kActuator : kAdjustment;
    SetTestCode();
    if (!WriteRequest(FSerial, FFrame, c.select))
        return false;
    bool refused = false;
    const auto answer = [&](const TBufferCom& f) {
        if (!FFrame.Parse(f.data(), static_cast<int>(frameformat::FrameLength(f))))
            return false;
        refused = !FFrame.Ack() && FFrame.cmd() == c.refused;
        return refused || (FFrame.Ack() && FFrame.cmd() == c.select);
    };
    TBufferCom buf(frameformat::kReceiveBuffer);
    if (!WaitFrameResponsive(FSerial, buf, answer, Timeouts.ExchangeMs)) {
        WaitRanOut();
        return false;
    }
    return refused;
}

void TfrmAtuadores::tmrIniciaTimer() {
    tmrInicia->stop();
    const Commands& c = FAtuador ? kActuator : kAdjustment;
    FWait = ShowMessageForm(Text("IDS_0"), Text("IDS_26"), mtInformation);
    if (FWait)
        FWait->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    // A port lost meanwhile: the thread finds it closed at once and the screen closes.
    if (FSerial.Connected()) {
        FSerial.Purge();
        Exchange(reqResetContext, {ansContextReset}, false, Timeouts.ExchangeMs);
        if (SelectionRefused()) {
            RemoveMessageWindow(FWait);
            MessageDlgEx(Text("IDS_0"), Text(FAtuador ? "IDS_28" : "IDS_31"), mtInformation,
                         {Text("IDS_2")}, 1, 1);
            FState = State::Running;
            tmrClose->start(Timeouts.CloseDelayMs);
            return;
        }
        for (const TParam& p : PIDS) {
            FFrame.SetPID(p.codigo);
            FFrame.SetPIDPriority(1);
            Exchange(reqAddParam, {ansParamAdded, ansParamUnavailable}, false, Timeouts.ExchangeMs);
        }
        if (FIniciaAtuandoAjustando == 1) {
            SetTestCode();
            Exchange(c.start, {c.start}, true, Timeouts.ExchangeMs);
            STATE = 1;
        }
        // A new stream: no text kept from an earlier one is handed over again.
        FFrame.PIDResults.ClearAll();
        WriteRequest(FSerial, FFrame, reqStartStream);
    }
    RemoveMessageWindow(FWait);
    FThread = std::make_unique<TatuadorThread>(FSerial, FFrame, FKeepAlive, *this, this,
                                               TatuadorThread::Test{FAtuador, FCodigo}, Timeouts);
    FThread->Begin();
    FState = State::Running;
}

// The screen's writes while the thread runs go under the channel lock, waited for boundedly.
bool TfrmAtuadores::WriteUnderLock(std::uint8_t cmd) {
    ++FOwnWaits;
    const bool locked = FSerial.WaitForLock(Timeouts.LockMs);
    --FOwnWaits;
    if (!locked)
        return false;
    SetTestCode();
    const bool written = WriteRequest(FSerial, FFrame, cmd);
    FSerial.Unlock();
    return written;
}

void TfrmAtuadores::btnAtuaClick(int button) {
    if (FState != State::Running || !FThread || FBackAsked)
        return;
    const Commands& c = FAtuador ? kActuator : kAdjustment;
    if (STATE != 0) {
        if (WriteUnderLock(c.buttons[static_cast<std::size_t>(button - 1)])) {
            for (QPushButton* b : {btnAtua1, btnAtua2, btnAtua3})
                b->setEnabled(false);
        }
        return;
    }
    if (FIniciaAtuandoAjustando == 0 && WriteUnderLock(c.start))
        STATE = 1;
}

void TfrmAtuadores::btnBackClick() {
    if (FState != State::Running || FBackAsked)
        return;
    FBackAsked = true;
    // No test runs (refused), or the port is gone: nothing to end on the scanner.
    if (!FThread || !FSerial.Connected()) {
        tmrClose->start(0);
        return;
    }
    // The thread answers the stream's stop with the test's end; the scanner's end of the test
    // closes the screen, or the bound does.
    tmrBackBound->start(Timeouts.BackBoundMs);
    WriteUnderLock(reqStopStream);
}
