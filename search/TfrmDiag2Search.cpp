// The search's start on the main thread (confirmation, port, the catalogue's plan), and what the
// search's thread posts back: panels, progress, results and its end.
#include "search/TfrmDiag2.h"

#include "data/FalhaDesc.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "link/ResponsiveWait.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "search/Tdiag2Frame.h"
#include "search/TfrmDiagStatus.h"
#include "session/ScannerMessages.h"
#include "ui/ScannerPort.h"

#include <QLabel>
#include <QScrollArea>
#include <QTimer>

namespace {

constexpr int kPortTries = 4;
constexpr int kPanelGap = 5;
constexpr int kPanelMargin = 50;

QString ConfirmationText(int language) {
    return DM != nullptr ? ScannerMessageText(DM->Database(), 1, language) : QString();
}

} // namespace

// Tries the port up to kPortTries times and shows the attempt number, counted from 0, in the
// message. An empty port name from ScannerPortToOpen ends at once with false. The result is the
// port's Connected state, not Open's return value.
bool TfrmDiag2::AbrePortaComm() {
    for (int t = 0; t < kPortTries; ++t) {
        DiagMsgTxt = LangText(QStringLiteral("IDS_292")) + QString::number(t) + QLatin1Char(')');
        PoeMsg();
        const QString port = ScannerPortToOpen(FSerial);
        if (port.isEmpty()) {
            TiraMsg();
            return false;
        }
        // A successful Open leaves the loop with the message still up; the TiraMsg after the loop
        // takes it down on that path too.
        if (FSerial.Open(port))
            break;
        PauseResponsive(Timeouts.PortAttemptPauseMs);
        TiraMsg();
    }
    TiraMsg();
    return FSerial.Connected();
}

// Stopped first so that the start runs only once.
void TfrmDiag2::tmrInitTimer() {
    tmrInit->stop();
    if (!BuscaAutomaticaValida(BuscasAutomaticas, id_sis)) {
        qWarning("search: entry %d cannot be searched", id_sis);
        FState = State::Ended;
        CloseScreen();
        return;
    }
    FEntry = BuscasAutomaticas[id_sis];
    const int answer = MessageDlgEx(
        LangText(QStringLiteral("IDS_0")), ConfirmationText(FLanguage), mtConfirmation,
        {LangText(QStringLiteral("IDS_27")), LangText(QStringLiteral("IDS_291"))}, 0, 0, 450);
    // An answer of 2, or a close asked while the dialog was open, ends the screen without touching
    // the port.
    if (answer == 2 || FCloseRequested) {
        FState = State::Ended;
        CloseScreen();
        return;
    }
    if (!FSerial.Connected() && !AbrePortaComm()) {
        FState = State::Ended;
        TimedMessage(LangText(QStringLiteral("IDS_293")), true);
        return;
    }
    // Checked again after the port attempts, so a close asked during them still ends the screen
    // before any search thread exists.
    if (FCloseRequested) {
        FState = State::Ended;
        CloseScreen();
        return;
    }
    // Without DM the plan is made from a default-constructed database.
    FPlans = DM != nullptr ? PlanSearch(DM->Database(), FEntry) : PlanSearch({}, FEntry);
    FState = State::Running;
    // The run reports back through this screen as its SearchView. The callbacks below look up each
    // system in FPlans by the index the run gives them.
    FRun = std::make_unique<SearchRun>(FSerial, FFrame, KeepAlive, FPlans, Timeouts, *this, this);
    FRun->Start();
}

void TfrmDiag2::SystemStarted(int idx) {
    if (idx < 0 || idx >= FPlans.size())
        return;
    const SystemPlan& p = FPlans[idx];
    auto* panel = new Tdiag2Frame(FContent);
    panel->setObjectName(QStringLiteral("fDiag2%1").arg(idx));
    // Panels stack downward. Each starts at FCursor and is kPanel1Width wide or the scroll box's
    // width less 50, whichever is larger. With a panel height of 200, the first panel sits at 0
    // and the second at 205.
    panel->setGeometry(0, FCursor,
                       qMax(Tdiag2Frame::kPanel1Width, ScrollBox->width() - kPanelMargin),
                       Tdiag2Frame::kDesignHeight);
    FCursor += panel->height() + kPanelGap;
    panel->id_empresa = 0;
    panel->id_montadora = FEntry.id_montadora;
    panel->id_grupomodelo = FEntry.id_grupomodelo;
    panel->id_modelo = FEntry.id_modelo;
    panel->id_sistema = p.id_sistema;
    panel->idx = idx;
    panel->titulo = FEntry.Titulo;
    panel->progMultiplex = p.progMultiplex;
    panel->cAdaptador = p.cAdaptador;
    panel->codigoModeloDiag = p.codigoModeloDiag;
    panel->otto_ou_diesel = p.otto_ou_diesel;
    panel->sInit(p.nome);
    connect(panel, &Tdiag2Frame::diagClick, this, &TfrmDiag2::diagClick, Qt::QueuedConnection);
    // Filled with null entries so that FPanels[idx] exists even when earlier systems never got a
    // panel.
    while (FPanels.size() <= idx)
        FPanels.append(nullptr);
    FPanels[idx] = panel;
    // The content widget grows to the bottom of the last panel so the scroll box can reach it.
    FContent->resize(qMax(FContent->width(), panel->width()), FCursor);
    panel->show();

    frmDiagStatus->Sistemalbl->setText(p.nome);
    frmDiagStatus->sStart();
    frmDiagStatus->show();
    frmDiagStatus->raise();
    // A Cancel already given holds for the rest of the run.
    if (FRun && FRun->Cancelled())
        frmDiagStatus->btnCancelaClick();
}

void TfrmDiag2::ProgressStep(int idx) {
    // All systems share one progress window, so the index is not needed.
    Q_UNUSED(idx);
    frmDiagStatus->sStepIp();
}

void TfrmDiag2::PanelLine(int idx, const QString& text) {
    if (Tdiag2Frame* panel = Panel(idx))
        panel->sAdd(text);
}

void TfrmDiag2::PanelNoteLine(int idx, PanelNote note) {
    // NoAnswer, and any value the switch does not list, keep this key.
    const char* key = "SEM_RESPOSTA";
    switch (note) {
    case PanelNote::AdapterIncompatible:
        key = "ADAPTADOR_INCOMPATIVEL";
        break;
    case PanelNote::NotSupported:
        key = "NAO_SUPORTADO";
        break;
    case PanelNote::ProgrammeRefused:
        key = "IDS_118";
        break;
    case PanelNote::NoAnswer:
        break;
    }
    PanelLine(idx, Text(key));
}

void TfrmDiag2::Answered(int idx) {
    if (Tdiag2Frame* panel = Panel(idx))
        panel->sStatus(true);
}

void TfrmDiag2::Faults(int idx, const QList<FalhaEntry>& faults) {
    Tdiag2Frame* panel = Panel(idx);
    // A fault list is dropped unless the panel exists and the index lies within the plans.
    if (panel == nullptr || idx >= FPlans.size())
        return;
    const SystemPlan& p = FPlans[idx];
    // The panel is sized for the raw fault count. The entries that GetFalhasDesc describes, using
    // the entry's model ids and the system's fault group, are then added one by one.
    panel->fInit(static_cast<int>(faults.size()));
    for (const FalhaText& f : GetFalhasDesc(RunFalhaDescContext(), FEntry.id_montadora,
                                            FEntry.id_grupomodelo, FEntry.id_modelo, p.id_sistema,
                                            p.codigo_grupo_falhas, p.usa_falhas_genericas, faults))
        panel->fAdd(f.Codigo, f.Falha);
}

// Only informs: the state, the port and the panels are left as they are.
void TfrmDiag2::LinkLost() {
    MessageDlgEx(LangText(QStringLiteral("IDS_0")), LangText(QStringLiteral("IDS_33")), mtError,
                 {LangText(QStringLiteral("IDS_27"))}, 0, 0, 450);
}

void TfrmDiag2::Finished(SearchEnd end) {
    FState = State::Ended;
    // The progress window, "Cancelando ...." after a Cancel, goes only once the port is closed.
    if (FSerial.Connected())
        FSerial.Close();
    frmDiagStatus->hide();
    ReleaseHold();
    // A close asked during the search takes precedence over any end message.
    if (FCloseRequested) {
        CloseScreen();
        return;
    }
    // The first three ends close the screen after their message; ends not listed show nothing.
    switch (end) {
    case SearchEnd::FirstResetFailed:
        TimedMessage(Text("IDS_81"), true);
        break;
    case SearchEnd::NoScanner:
        TimedMessage(LangText(QStringLiteral("IDS_293")), true);
        break;
    case SearchEnd::FirmwareTooOld:
        TimedMessage(Text("IDS_127"), true);
        break;
    // These keep the screen and its panels; Back leaves.
    case SearchEnd::ModelRefused:
        TimedMessage(Text("IDS_88"), false);
        break;
    case SearchEnd::ResetFailed:
        TimedMessage(Text("IDS_81"), false);
        break;
    default:
        break;
    }
}
