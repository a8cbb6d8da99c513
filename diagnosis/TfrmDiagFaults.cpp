// The fault panel: reading and clearing the control unit's faults and showing them.
#include "diagnosis/TfrmDiag.h"

#include "data/FalhaDesc.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/ResponsiveWait.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "session/ScannerMessages.h"
#include "session/SessionSteps.h"
#include "ui/VisualStyles.h"

#include <QDeadlineTimer>
#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kNotice = QStringLiteral("--------");

void AddRow(QTreeWidget* list, const QString& code, const QString& text) {
    auto* item = new QTreeWidgetItem({code, text});
    if (code == kNotice)
        for (int column : {0, 1})
            item->setForeground(column, ActiveStyleLimeColour());
    list->addTopLevelItem(item);
}

} // namespace

// Writes a request of the screen's own while the reader runs.
bool TfrmDiag::WriteUnderLock(std::uint8_t cmd) {
    if (!FSerial.WaitForLock(Timeouts.LockMs))
        return false;
    FFrame.Falhas.Clear();
    const bool ok = WriteRequest(FSerial, FFrame, cmd);
    FSerial.Unlock();
    return ok;
}

void TfrmDiag::ShowFaultWait() {
    TiraMsg();
    DiagMsgForm =
        ShowMessageForm(QStringLiteral("Atenção"), QStringLiteral("Aguarde..."), mtInformation);
    if (DiagMsgForm)
        DiagMsgForm->show();
}

void TfrmDiag::btnFalhasClick() {
    if (FState != State::Running)
        return;
    ShowFaultWait();
    if (DM2 != nullptr)
        DM2->GravaLog(id_montadora, id_grupomodelo, id_modelo, id_sistema, flFalhasLidas,
                      QString());
    LVFalhas->clear();
    if (!ReaderRunning()) {
        DesabilitaBotoes();
        ExchangeWithoutReader(reqReadFaults);
        return;
    }
    // The fault table is emptied under the lock, with the request: the reader parses into it.
    WriteUnderLock(reqReadFaults);
    DesabilitaBotoes();
    tmrFaults->start(Timeouts.FaultAnswerBoundMs);
}

void TfrmDiag::btnApagaFalhasClick() {
    if (FState != State::Running)
        return;
    if (DM2 != nullptr)
        DM2->GravaLog(id_montadora, id_grupomodelo, id_modelo, id_sistema, flFalhasApagadas,
                      QString());
    LVFalhas->clear();
    if (ReaderRunning()) {
        WriteUnderLock(reqClearFaults);
    } else {
        ShowFaultWait();
        ExchangeWithoutReader(reqClearFaults);
    }
    LVFalhas->setFocus();
}

// No fault answer came (or no reader is left to take it): the user gets the screen back.
void TfrmDiag::FaultAnswerOverdue() {
    NoFaultAnswer("SEM_FALHAS_RESPOSTA");
}

void TfrmDiag::NoFaultAnswer(const char* key) {
    TiraMsg();
    MessageDlgEx(Text("IDS_0"), Text(key), mtInformation, {Text("IDS_2")}, 0, 0);
    HabilitaBotoes();
}

// After "generic protocol not found" no reader is left to take the answer, and one started again
// would send keep-alive probes, after which the scanner drops the port. So the request reads its
// own answer here, behind the wait window, under the channel lock and within the fault answer's
// bound; the time the user spends on a scanner message does not count against it.
void TfrmDiag::ExchangeWithoutReader(std::uint8_t request) {
    const bool read = request == reqReadFaults;
    const char* silence = read ? "SEM_FALHAS_RESPOSTA" : "SEM_RESPOSTA";
    // A scanner unplugged meanwhile is told and handled as the reader does with a closed port.
    const auto noAnswer = [this, silence] {
        if (FSerial.Connected()) {
            NoFaultAnswer(silence);
            return;
        }
        Disconectado();
        RequestClose();
    };
    if (!FSerial.WaitForLock(Timeouts.LockMs)) {
        noAnswer();
        return;
    }
    FFrame.Falhas.Clear();
    if (!WriteRequest(FSerial, FFrame, request)) {
        FSerial.Unlock();
        noAnswer();
        return;
    }
    QDeadlineTimer bound(Timeouts.FaultAnswerBoundMs);
    while (!bound.hasExpired() && FSerial.Connected()) {
        FFrame.SetFrameSize(static_cast<int>(frameformat::kReceiveBuffer));
        if (!ReadFrameResponsive(FSerial, FFrame.Frame, static_cast<int>(bound.remainingTime())) ||
            !FFrame.Parse())
            continue;
        if (auto m = TakeScannerMessage(FSerial, FFrame)) {
            // As for the reader: no lock while the message is up.
            FSerial.Unlock();
            const qint64 left = bound.remainingTime();
            if (m->cmd == ansRemoveMessages)
                RemoveDiagMessages();
            else
                ProcessDiagMessages(*m);
            bound = QDeadlineTimer(left);
            if (!DiagMsgForm)
                ShowFaultWait();
            if (!FSerial.WaitForLock(Timeouts.LockMs)) {
                noAnswer();
                return;
            }
            continue;
        }
        if (FFrame.Ack())
            continue;
        const std::uint8_t cmd = FFrame.cmd();
        if (cmd == (read ? ansFaultsDone : ansFaultsCleared)) {
            FSerial.Unlock();
            if (read) {
                MostraFalhas();
            } else {
                TiraMsg();
                FimApagaFalhas();
            }
            return;
        }
        if (cmd == ansRequestUnavailable) {
            FSerial.Unlock();
            ProtocolDialog(cmd);
            return;
        }
    }
    FSerial.Unlock();
    noAnswer();
}

void TfrmDiag::FimApagaFalhas() {
    LVFalhas->clear();
    AddRow(LVFalhas, kNotice, Text("IDS_35"));
    HabilitaBotoes();
}

void TfrmDiag::MostraFalhas() {
    tmrFaults->stop();
    LVFalhas->setUpdatesEnabled(false);
    LVFalhas->clear();
    const int count = FFrame.Falhas.Count();
    if (count == 0) {
        AddRow(LVFalhas, kNotice, Text("IDS_93"));
    } else {
        // The run's catalogue and log, with this screen's language and texts.
        FalhaDescContext context = RunFalhaDescContext();
        context.idioma = FLanguage;
        context.text = [this](const QString& key) { return FTexts.GetTextOrDefault(key); };
        context.reservedOtherKey = QStringLiteral("IDS_106");
        QList<FalhaEntry> faults;
        for (int i = 0; i < count; ++i)
            faults.append(FalhaEntryAt(FFrame.Falhas, i));
        QList<QTreeWidgetItem*> rows;
        for (const FalhaText& f :
             GetFalhasDesc(context, id_montadora, id_grupomodelo, id_modelo, id_sistema,
                           codigo_grupo_falhas, codigo_falhas_genericas, faults))
            rows.push_back(new QTreeWidgetItem({f.Codigo, f.Falha}));
        LVFalhas->addTopLevelItems(rows);
        LVFalhas->resizeColumnToContents(0);
        LVFalhas->setColumnWidth(0, std::clamp(LVFalhas->columnWidth(0), 100, 150));
        LVFalhas->resizeColumnToContents(1);
    }
    LVFalhas->setUpdatesEnabled(true);
    HabilitaBotoes();
    TiraMsg();
}
