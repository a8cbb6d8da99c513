// What the actuator screen does for its thread: the parameter values, the scanner's messages and
// data requests, the link or the scanner lost. None of these waits for the channel lock or runs
// the event loop, except the modal dialogs, shown while the thread holds no lock.
#include "actuators/TfrmAtuadores.h"

#include "data/DialogPresenter.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"
#include "ui/ScannerMessageView.h"

#include <QLabel>
#include <QSqlQuery>
#include <QTimer>

namespace {
// The screen's catalogue look-ups are in Portuguese whatever the interface language.
constexpr int kCatalogueLanguage = 1;

QSqlDatabase Catalogue() {
    return DM != nullptr ? DM->Database() : QSqlDatabase();
}
} // namespace

QString TfrmAtuadores::MessageText(int number) const {
    ScannerMessage m;
    m.msg = number;
    return LookUpScannerMessage(Catalogue(), m, kCatalogueLanguage).msg;
}

QString TfrmAtuadores::StatusText(int status) const {
    QSqlQuery q(Catalogue());
    q.setForwardOnly(true);
    q.prepare(QStringLiteral("select titulo_status from traducao_status where codigo_status = ? "
                             "and codigo_idioma = ?"));
    q.addBindValue(status);
    q.addBindValue(kCatalogueLanguage);
    if (!q.exec() || !q.next())
        return {};
    return q.value(0).toString();
}

void TfrmAtuadores::ProcessaParam(const std::vector<TPIDResult>& values) {
    for (const TPIDResult& e : values) {
        const int row = ParamIndexOf(e.codigo);
        if (row < 0 || row >= kRows)
            continue;
        ParamVlr[static_cast<std::size_t>(row)]->setText(
            ParamText(e, FStatusNames, Text("IDS_24")));
    }
}

void TfrmAtuadores::ProcessaProtocoloInativo() {
    MessageDlgEx(Text("IDS_0"), Text("IDS_5"), mtError, {Text("IDS_2")}, 0, 0);
}

void TfrmAtuadores::ProcessaDisconectado() {
    MessageDlgEx(Text("IDS_0"), Text("IDS_33"), mtError, {Text("IDS_2")}, 0, 0);
}

void TfrmAtuadores::ShowWindow(int diagMsg) {
    RemoveMessageWindow(DiagMsgForm);
    DiagMsgForm = ShowMessageForm(Text("IDS_0"), MessageText(diagMsg), mtInformation);
    if (DiagMsgForm)
        DiagMsgForm->show();
}

void TfrmAtuadores::ProcessaMensagem46(int diagMsg) {
    ShowWindow(diagMsg);
}

void TfrmAtuadores::ProcessaMensagensTemporizada(int diagMsg, int diagMsgTime) {
    ShowWindow(diagMsg);
    // The window's own time replaces the earlier one's; a time of 0 means the window stays until
    // it is removed or replaced.
    FechaMsg->stop();
    if (diagMsgTime > 0)
        FechaMsg->start(diagMsgTime);
}

void TfrmAtuadores::FechaMsgTimer() {
    FechaMsg->stop();
    RemoveMessageWindow(DiagMsgForm);
}

void TfrmAtuadores::RemoveMensagens() {
    RemoveMessageWindow(DiagMsgForm);
}

void TfrmAtuadores::ProcessaMsgSinalizacao(int diagMsg) {
    FSignal = MessageText(diagMsg);
    pnlMsg->setText(FSignal);
    FBlinkTicks = 0;
    Blink->start(Timeouts.BlinkMs);
}

void TfrmAtuadores::BlinkTimer() {
    Blink->stop();
    // The caption blinks; the panel keeps its place.
    pnlMsg->setText(pnlMsg->text().isEmpty() ? FSignal : QString());
    ++FBlinkTicks;
    if (FBlinkTicks > 9)
        pnlMsg->setText(FSignal);
    else
        Blink->start(Timeouts.BlinkMs);
}

void TfrmAtuadores::ProcessaMensagens(const ScannerMessage& m) {
    const ScannerMessageTexts t = LookUpScannerMessage(Catalogue(), m, kCatalogueLanguage);
    const MessageAnswer answer =
        PresentScannerMessage(Text("IDS_14"), t, m, DiagMsgForm, WindowRule::ReplaceOnlyWindow);
    if (answer.send)
        SendMessageAnswer(FSerial, FFrame, answer.resp, Timeouts.LockMs);
}

void TfrmAtuadores::ProcessaEntradaDados(int diagMsg, int tamanhoDado) {
    const DataEntryResult typed = Presenter().EnterData(
        {MessageText(diagMsg), std::min(tamanhoDado, TatuadorThread::kMaxDataEntry),
         FEntradaDados});
    if (!FSerial.WaitForLock(Timeouts.LockMs))
        return;
    FFrame.SetEntradaDados(
        typed.Res == 1 ? typed.Dados.left(TatuadorThread::kMaxDataEntry).toLatin1() : QByteArray());
    FFrame.SetTipoDado(FEntradaDados);
    WriteRequest(FSerial, FFrame, reqDataEntry);
    FSerial.Unlock();
}
