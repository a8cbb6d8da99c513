// The fault panel's print button: the printed fault report of the rows on the screen.
#include "diagnosis/TfrmDiag.h"

#include "data/DialogPresenter.h"
#include "data/TDM.h"
#include "diagnosis/report/TfrmObsRelat.h"
#include "diagnosis/report/TrptFalhas.h"

#include <QLabel>
#include <QTreeWidget>

void TfrmDiag::btnImprimeFalhasClick() {
    if (FState != State::Running)
        return;
    if (DM2 != nullptr)
        DM2->GravaLog(id_montadora, id_grupomodelo, id_modelo, id_sistema, flRelatorioImpresso,
                      QString());
    if (!frmObsRelat.isNull())
        frmObsRelat->SetLanguage(FLanguage);
    // However the dialog is closed, the report follows with what was typed.
    const RemarksResult remarks = Presenter().EnterRemarks();
    // The session may have ended while the dialog was up.
    if (FState != State::Running)
        return;
    rptFalhas.SetLanguage(FLanguage);
    rptFalhas.TextoSumario = remarks.Remarks;
    rptFalhas.Sistema = lblSistema->text();
    rptFalhas.Falhas.clear();
    for (int i = 0; i < LVFalhas->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = LVFalhas->topLevelItem(i);
        rptFalhas.Falhas.push_back({row->text(0), row->text(1)});
    }
    rptFalhas.Preview(this);
}
