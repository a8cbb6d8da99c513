// What the reader hands the diagnosis screen (the link's answers, the scanner's messages, the
// loss of the scanner), and leaving the screen.
#include "diagnosis/TfrmDiag.h"

#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "ui/ScannerMessageView.h"
#include "ui/SerialDebug.h"

#include <QCoreApplication>
#include <QLabel>
#include <QTimer>

namespace {

// Counts the dialogs shown for the reader, so the close timer never closes the screen inside one.
struct DialogForReader {
    // The guard is a const local held for the whole handler, so the count drops on every way out,
    // including an early return.
    int& depth;
    explicit DialogForReader(int& d) : depth(d) { ++depth; }
    ~DialogForReader() { --depth; }
};

} // namespace

// Moves to the next line while the current one is not the last. Once on the last line, it copies
// the previous line's picture, which PStepIt drew as finished, onto the last line.
void TfrmDiag::ProtocoloAtivo() {
    if (ProgressLabelIndex < ProgressTexts.size() - 1)
        PStepIt();
    // The last line shows the finished mark.
    if (ProgressLabelIndex == ProgressTexts.size() - 1)
        ProgressImages[ProgressLabelIndex]->setPixmap(
            ProgressImages[ProgressLabelIndex - 1]->pixmap());
}

// The waiting window is removed before any dialog. An unavailable request also stops fault polling
// and enables the buttons, which moves Starting to Running. Any other command only removes the
// window.
void TfrmDiag::ProtocolDialog(std::uint8_t cmd) {
    const DialogForReader guard(FInReaderDialog);
    TiraMsg();
    switch (cmd) {
    case ansLinkInactive:
        MessageDlgEx(Text("IDS_0"), Text("IDS_123"), mtError, {Text("IDS_2")}, 0, 0);
        break;
    case ansProtocolUnsupported:
        MessageDlgEx(Text("IDS_0"), Text("IDS_135"), mtInformation, {Text("IDS_2")}, 0, 0);
        break;
    case ansProtocolNotFound:
        MessageDlgEx(Text("IDS_0"), Text("IDS_137"), mtInformation, {Text("IDS_2")}, 0, 0);
        break;
    case ansRequestUnavailable:
        tmrFaults->stop();
        MessageDlgEx(Text("IDS_0"), Text("IDS_136"), mtInformation, {Text("IDS_2")}, 0, 0);
        HabilitaBotoes();
        break;
    default:
        break;
    }
}

void TfrmDiag::Disconectado() {
    const DialogForReader guard(FInReaderDialog);
    TiraMsg();
    MessageDlgEx(Text("IDS_0"), Text("IDS_33"), mtError, {Text("IDS_2")}, 0, 0);
}

void TfrmDiag::ProcessDiagMessages(const ScannerMessage& m) {
    const DialogForReader guard(FInReaderDialog);
    const ScannerMessageTexts t =
        LookUpScannerMessage(DM != nullptr ? DM->Database() : QSqlDatabase(), m, FLanguage);
    const MessageAnswer answer = PresentScannerMessage(Text("IDS_131"), t, m, DiagMsgForm);
    // The answer goes to the scanner only when the presenter says one must be sent.
    if (answer.send)
        SendMessageAnswer(FSerial, FFrame, answer.resp, Timeouts.LockMs);
}

void TfrmDiag::RemoveDiagMessages() {
    TiraMsg();
}

// Fault polling stops first, so it does not fire during the delay before closing.
void TfrmDiag::RequestClose() {
    tmrFaults->stop();
    tmrClose->start(Timeouts.CloseDelayMs);
}

void TfrmDiag::btnBackClick() {
    if (FState != State::Running)
        return;
    // Stopping is set first, so every handler that checks for Running returns from here on.
    FState = State::Stopping;
    TiraMsg();
    tmrFaults->stop();
    QWidget* wait = ShowMessageForm(Text("IDS_0"), Text("IDS_37"), mtInformation);
    if (wait != nullptr)
        wait->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // The reader is stopped before the reset so that only this code uses the port. The reset gets
    // a single try.
    if (FReader)
        FReader->StopAndWait();
    // Nothing is written to a port already closed.
    StepChannel ch = ResponsiveChannel(FSerial, FFrame);
    ResetScanner(ch, 1, Timeouts.BackResetMs);
    FSerial.Close();
    if (wait != nullptr) {
        wait->close();
        delete wait;
    }
    EndSession();
}

void TfrmDiag::btnSerialDebugClick() {
    ShowSerialDebug(FSerial);
}
