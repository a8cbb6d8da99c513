// The diagnosis session's start: port, reset, identity, adapter, programme, version, model,
// the system's questions and the link, then the reader takes over.
#include "diagnosis/TfrmDiag.h"

#include "data/DialogPresenter.h"
#include "data/MessageDlg.h"
#include "data/TDiagFLX.h"
#include "link/FrameCommands.h"
#include "link/ResponsiveWait.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "ui/ScannerMessageView.h"
#include "ui/ScannerPort.h"
#include "ui/ShellPictures.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace {

// Returns a 20 by 20 transparent picture: a green tick when finished, or a blue arrow for the
// current step.
QPixmap StepPicture(bool finished) {
    // The current step gets an arrow, a finished one a tick, both drawn in the style's colours.
    QPixmap p(20, 20);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(finished ? QColor(0, 128, 0) : QColor(0, 96, 192), 3));
    if (finished)
        painter.drawPolyline(QPolygonF({QPointF(3, 11), QPointF(8, 16), QPointF(17, 4)}));
    else
        painter.drawPolyline(QPolygonF({QPointF(6, 3), QPointF(14, 10), QPointF(6, 17)}));
    return p;
}

// A picture of -1 clears the image, 0 draws the arrow and 1 draws the tick. Bold marks the current
// line.
void SetLine(QLabel* image, QLabel* text, int picture, bool bold) {
    if (picture < 0)
        image->clear();
    else
        image->setPixmap(StepPicture(picture == 1));
    QFont f = text->font();
    f.setBold(bold);
    text->setFont(f);
}

} // namespace

// The first line becomes current and the others are blanked.
void TfrmDiag::PStart() {
    ProgressLabelIndex = 0;
    for (int i = 0; i < ProgressTexts.size(); ++i)
        SetLine(ProgressImages[i], ProgressTexts[i], i == 0 ? 0 : -1, i == 0);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmDiag::PStepIt() {
    if (ProgressLabelIndex + 1 >= ProgressTexts.size())
        return;
    SetLine(ProgressImages[ProgressLabelIndex], ProgressTexts[ProgressLabelIndex], 1, false);
    ++ProgressLabelIndex;
    SetLine(ProgressImages[ProgressLabelIndex], ProgressTexts[ProgressLabelIndex], 0, true);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmDiag::PoeMsg() {
    ShowMessageWindow(DiagMsgForm, Text("IDS_0"), DiagMsgTxt);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmDiag::TiraMsg() {
    RemoveMessageWindow(DiagMsgForm);
}

// A step failed: its message for a while, then the screen closes.
void TfrmDiag::FailureExit(const QString& text) {
    // The screen does not close here. The message stays up for FailureMessageMs, and then the
    // close timer is started.
    DiagMsgTxt = text;
    PoeMsg();
    PauseResponsive(Timeouts.FailureMessageMs);
    TiraMsg();
    tmrClose->start(Timeouts.CloseDelayMs);
}

// True when the start must end: a closed port, or a bound reached without the answer.
bool TfrmDiag::HandleStepFailure(StepResult r) {
    // Every other result returns false, success included. Callers therefore test step-specific
    // results such as Refused before calling this.
    switch (r) {
    case StepResult::Closed:
        FailureExit(Text("IDS_33"));
        return true;
    case StepResult::NoAnswer:
    case StepResult::Cancelled:
        FailureExit(Text("SEM_RESPOSTA"));
        return true;
    case StepResult::Busy:
        FailureExit(Text("SEM_OCUPADO"));
        return true;
    default:
        return false;
    }
}

void TfrmDiag::tmrInitTimer() {
    // The timer is stopped so the start runs once. The port is closed so that opening starts
    // afresh.
    tmrInit->stop();
    PStart();
    FSerial.Close();

    bool opened = false;
    // At most four attempts are made, and the message shows the attempt number from 0 to 3. An
    // empty port name ends the start at once.
    for (int attempt = 0; attempt < 4 && !opened; ++attempt) {
        DiagMsgTxt = Text("IDS_78") + QString::number(attempt) + QLatin1Char(')');
        PoeMsg();
        const QString port = ScannerPortToOpen(FSerial);
        if (port.isEmpty()) {
            TiraMsg();
            FailureExit(Text("IDS_79"));
            return;
        }
        opened = FSerial.Open(port);
        if (!opened) {
            PauseResponsive(Timeouts.PortAttemptPauseMs);
            TiraMsg();
        }
    }
    TiraMsg();
    // The port's own connected state decides here, not the last attempt's result.
    if (!FSerial.Connected()) {
        FailureExit(Text("IDS_80"));
        return;
    }

    StepChannel ch = ResponsiveChannel(FSerial, FFrame);
    StepResult r = ResetScanner(ch, Timeouts.ResetTries, Timeouts.ResetMs);
    // A reset with no answer gets its own text before the shared handling.
    if (r == StepResult::NoAnswer) {
        FailureExit(Text("IDS_81"));
        return;
    }
    if (HandleStepFailure(r))
        return;

    // Without an identity answer the gate judges what the codec holds from an earlier
    // identification (type 0 passes) and the start goes on: its later steps are bounded and end
    // it if the scanner is really gone.
    r = IdentifyScanner(ch, Timeouts.IdentifyMs);
    if (r != StepResult::NoAnswer && HandleStepFailure(r))
        return;
    if (FirmwareTooOld(FFrame.TipoEquipamento(), FFrame.VersaoFirmware())) {
        FailureExit(Text("IDS_127"));
        return;
    }

    if (DiagFLX != nullptr) {
        DiagFLX->Reload();
        DiagFLX->setUltimoSistema(id_sistema);
        DiagFLX->SaveToFile();
    }

    if (progMultiplex.trimmed().isEmpty())
        lblMultiplex->setText(Text("IDS_84"));
    else
        lblMultiplex->setText(Text("IDS_85") + QString::number(cAdaptador) + QStringLiteral(") ") +
                              progMultiplex);
    r = ProgramAdapter(ch, progMultiplex, Timeouts.AdapterMs);
    // A blank string is no error: nothing goes out and the label keeps "N/A".
    if (r == StepResult::AdapterError ||
        (r == StepResult::BuildFailed && !progMultiplex.trimmed().isEmpty()))
        lblMultiplex->setText(QStringLiteral("Erro Programação Multiadaptador !"));
    if (HandleStepFailure(r))
        return;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);

    r = LoadProgramme(ch, id_sistema, Timeouts.ProgrammeAckMs, Timeouts.ProgrammeLoadMs,
                      Timeouts.ProgrammeBoundMs, [this] { PStepIt(); });
    // After this dialog the screen closes at once, rather than through the delayed close timer.
    if (r == StepResult::Refused) {
        MessageDlgEx(Text("IDS_0"), Text("IDS_118"), mtError, {Text("IDS_119")}, 0, 0);
        tmrCloseTimer();
        return;
    }
    if (HandleStepFailure(r))
        return;
    PStepIt();

    r = ReadVersion(ch, Timeouts.VersionMs, Timeouts.BusyPauseMs, Timeouts.VersionBoundMs);
    if (HandleStepFailure(r))
        return;
    pnlVersaoSW->setText(Text("IDS_87") + FFrame.VersaoSW());
    PStepIt();

    r = SelectModel(ch, codigoModeloDiag, Timeouts.ModelMs, Timeouts.ModelTries);
    if (r == StepResult::Refused) {
        FailureExit(Text("IDS_88"));
        return;
    }
    if (HandleStepFailure(r))
        return;
    // This may show dialogs, so the port is checked again afterwards.
    ProcessaInfoAdicional();
    if (!FSerial.Connected()) {
        FailureExit(Text("IDS_33"));
        return;
    }
    PStepIt();

    r = StartLink(ch, Timeouts.LinkReadMs, Timeouts.LinkAckBoundMs);
    if (HandleStepFailure(r))
        return;
    PStepIt();
    // The keep-alive is switched off, and then the reader takes over the port.
    KeepAlive.SetEnabled(false);
    FReader = std::make_unique<DiagReader>(FSerial, FFrame, KeepAlive, *this, this, Timeouts);
    FReader->Begin();
}

void TfrmDiag::ProcessaInfoAdicional() {
    StepChannel ch = ResponsiveChannel(FSerial, FFrame);
    // The year is asked only for systems 525 and 107, and it is sent only when the dialog returns
    // 1. Its first four characters are read as a number, so "2014x" gives 2014.
    if (id_sistema == 525 || id_sistema == 107) {
        const DataEntryResult year = Presenter().EnterData({Text("IDS_120"), 4, 99});
        if (year.Res == 1) {
            FFrame.SetAnoVeiculo(year.Dados.left(4).toInt());
            SendAndReadOne(ch, reqVehicleYear, Timeouts.InfoMs);
        }
    }
    for (const TInfoAdicional& info : InfoAdicional) {
        const std::uint8_t request = reqInfoAnswer(info.codigo_info);
        // Questions whose request code is 0 are skipped.
        if (request == 0) {
            qWarning("diagnosis: question %d has no request code; skipped", info.codigo_info);
            continue;
        }
        const int pressed = MessageDlgEx(Text("IDS_0"), info.msg + QLatin1Char('?'), mtConfirmation,
                                         {info.btn1msg, info.btn2msg}, 0, 0);
        // Pressing the first button sends btn1cod; any other result sends btn2cod. Only the low
        // byte is kept, so 300 becomes 44. The answer is set in the codec before the request is
        // sent.
        FFrame.SetRespInfoAdicional(
            static_cast<std::uint8_t>((pressed == 1 ? info.btn1cod : info.btn2cod) & 0xFF));
        SendAndReadOne(ch, request, Timeouts.InfoMs);
    }
}
