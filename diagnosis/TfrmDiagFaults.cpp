// The fault panel: reading and clearing the control unit's faults and showing them.
#include "diagnosis/TfrmDiag.h"

#include "data/FalhaDesc.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "link/TSerial.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

namespace {

const QString kNotice = QStringLiteral("--------");
const QColor kNoticeColour(0, 255, 0);

void AddRow(QTreeWidget* list, const QString& code, const QString& text) {
    auto* item = new QTreeWidgetItem({code, text});
    if (code == kNotice)
        item->setForeground(0, kNoticeColour), item->setForeground(1, kNoticeColour);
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

void TfrmDiag::btnFalhasClick() {
    if (FState != State::Running)
        return;
    TiraMsg();
    DiagMsgForm =
        ShowMessageForm(QStringLiteral("Atenção"), QStringLiteral("Aguarde..."), mtInformation);
    if (DiagMsgForm)
        DiagMsgForm->show();
    if (DM2 != nullptr)
        DM2->GravaLog(id_montadora, id_grupomodelo, id_modelo, id_sistema, flFalhasLidas,
                      QString());
    LVFalhas->clear();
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
    WriteUnderLock(reqClearFaults);
    LVFalhas->setFocus();
}

// No fault answer came (or no reader is left to take it): the user gets the screen back.
void TfrmDiag::FaultAnswerOverdue() {
    TiraMsg();
    MessageDlgEx(Text("IDS_0"), Text("SEM_FALHAS_RESPOSTA"), mtInformation, {Text("IDS_2")}, 0, 0);
    HabilitaBotoes();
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
