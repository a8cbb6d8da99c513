// The screens the diagnosis screen hands the port to: it stops its reader, fills the other screen
// from its lists and the catalogue, shows it modally, and starts its reader again.
#include "diagnosis/TfrmDiag.h"

#include "actuators/TfrmAtuadores.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "data/TitleWithUnit.h"
#include "diagnosis/CatalogueQuery.h"
#include "link/TKeepAlive.h"
#include "live/TfrmContinuo.h"
#include "ui/FullScreen.h"
#include "ui/ScannerMessageView.h"

#include <QCoreApplication>
#include <QLabel>
#include <QPointer>
#include <QSqlQuery>
#include <QTreeWidget>

#include <optional>

namespace {

// The reader stays stopped for the span of a launch and runs again on every way out.
class ReaderPause {
public:
    explicit ReaderPause(TfrmDiag& screen) : FScreen(screen) { FScreen.StopReader(); }
    ~ReaderPause() { FScreen.RestartReader(); }
    ReaderPause(const ReaderPause&) = delete;
    ReaderPause& operator=(const ReaderPause&) = delete;

private:
    TfrmDiag& FScreen;
};

// A row's caption is its code; one that is not a number has no row in the catalogue.
std::optional<int> CaptionCode(const QTreeWidgetItem* row) {
    bool ok = false;
    const int code = row->text(0).trimmed().toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

// A text-table entry's statement with its %d and %s as placeholders.
QString WithPlaceholders(QString statement) {
    return statement.replace(QStringLiteral("%d"), QStringLiteral("?"))
        .replace(QStringLiteral("%s"), QStringLiteral("?"));
}

QString Trimmed(const QSqlQuery& q, const char* column) {
    return q.value(QString::fromLatin1(column)).toString().trimmed();
}

int Integer(const QSqlQuery& q, const char* column) {
    return q.value(QString::fromLatin1(column)).toInt();
}

} // namespace

void TfrmDiag::StopReader() {
    if (FReader)
        FReader->StopAndWait();
    FReader.reset();
}

void TfrmDiag::RestartReader() {
    if (FClosing || FState != State::Running)
        return;
    FReader = std::make_unique<DiagReader>(FSerial, FFrame, KeepAlive, *this, this, Timeouts);
    FReader->SetLinkAnswered();
    FReader->Begin();
}

void TfrmDiag::btnContinuoClick() {
    if (FState != State::Running)
        return;
    QPointer<QWidget> wait = ShowMessageForm(Text("IDS_0"), Text("IDS_37"), mtInformation);
    if (wait)
        wait->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    if (DM2 != nullptr)
        DM2->GravaLog(id_montadora, id_grupomodelo, id_modelo, id_sistema, 2000, QString());

    const ReaderPause pause(*this);
    if (!frmContinuo)
        frmContinuo = std::make_unique<TfrmContinuo>(FSerial, FFrame, KeepAlive, this);
    TfrmContinuo& live = *frmContinuo;
    live.ClearAllParams();
    // One statement for the limits, run with each ticked row's code.
    QSqlQuery limits = CatalogueQuery();
    const bool limitsPrepared = limits.prepare(WithPlaceholders(Text("IDS_25")));
    const QString lowColumn = Text("IDS_26"), highColumn = Text("IDS_27");
    // Ticked rows after the select-all row: the parameters with limits first, then the others.
    for (int i = 1; i < LVParamVG->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = LVParamVG->topLevelItem(i);
        if (row->checkState(1) != Qt::Checked)
            continue;
        const std::optional<int> code = CaptionCode(row);
        double low = 0, high = 0;
        if (code && limitsPrepared) {
            for (const QVariant& v : QVariantList{FLanguage, codigo_grupo_visualgraph, *code})
                limits.addBindValue(v);
            if (limits.exec() && limits.next()) {
                low = limits.value(lowColumn).toDouble();
                high = limits.value(highColumn).toDouble();
            }
        }
        live.AddParamContinuo(code.value_or(0), row->text(1), low, high, true);
    }
    for (int i = 1; i < LVParamSVG->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = LVParamSVG->topLevelItem(i);
        if (row->checkState(1) == Qt::Checked)
            live.AddParamContinuo(CaptionCode(row).value_or(0), row->text(1), 0, 0, false);
    }
    RemoveMessageWindow(wait);
    if (live.ParamCount() == 0) {
        MessageDlgEx(Text("IDS_0"), Text("IDS_29"), mtError, {Text("IDS_2")}, 1, 1);
        return;
    }
    live.lblSistema->setText(lblSistema->text());
    ExecFullScreen(live, this);
    LVParamVG->setFocus();
}

void TfrmDiag::btnAtuadoresClick() {
    LaunchTest(true);
}

void TfrmDiag::btnAjustesClick() {
    LaunchTest(false);
}

// An actuator test or an adjustment, from the row selected in its list. Actuators and their
// parameters are read in Portuguese, adjustments in the screen's language.
void TfrmDiag::LaunchTest(bool atuador) {
    if (FState != State::Running)
        return;
    QTreeWidget* list = atuador ? LVAtuadores : LVAjustes;
    const QList<QTreeWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty()) {
        MessageDlgEx(Text("IDS_0"), Text(atuador ? "IDS_1" : "IDS_14"), mtError, {Text("IDS_2")}, 0,
                     0);
        return;
    }
    const QTreeWidgetItem* row = selected.first();
    const int grupo = atuador ? codigo_grupo_atuadores : codigo_grupo_ajustes;
    if (DM2 != nullptr)
        DM2->GravaLog(id_montadora, id_grupomodelo, id_modelo, id_sistema, 3000,
                      QString::number(grupo) + QLatin1Char('|') + row->text(0));

    const ReaderPause pause(*this);
    if (!frmAtuadores)
        frmAtuadores = std::make_unique<TfrmAtuadores>(FSerial, FFrame, KeepAlive, this);
    TfrmAtuadores& screen = *frmAtuadores;
    const std::optional<int> code = CaptionCode(row);
    const int language = atuador ? idPortugues : FLanguage;
    // A caption that is no number has no row: no item, no parameters.
    const int key = code.value_or(-1);
    QString error;
    // The actuator's or the adjustment's statement, on the group, the code and the language.
    const auto run = [&](const char* actuatorSql, const char* adjustmentSql) {
        return RunCatalogue(QString::fromLatin1(atuador ? actuatorSql : adjustmentSql),
                            {grupo, key, language}, error, SilentFailure::IsAnError);
    };
    QSqlQuery item =
        run("select * from atuadores_view where grupo = ? and codigo = ? and idioma = ?",
            "select * from ajustes_view where grupo = ? and codigo = ? and idioma = ?");
    const bool found = code && item.next();
    const auto text = [&](const char* column) { return found ? Trimmed(item, column) : QString(); };
    const auto number = [&](const char* column) { return found ? Integer(item, column) : 0; };
    if (atuador)
        screen.SetAtuador(number("codigo"), text("titulo"), number("inicia_atuando"),
                          number("espera_cmd_saida"), text("comando_on"), text("comando_off"),
                          text("comando_add"));
    else
        screen.SetAjuste(number("codigo"), text("titulo"), number("inicia_ajustando"),
                         number("espera_cmd_saida"), number("entrada_dados"), text("comando_on"),
                         text("comando_off"), text("comando_add"));
    screen.ClearAllParams();
    QSqlQuery params = run("select * from param_atuadores_view where grupo = ? and "
                           "codigo_atuador = ? and idioma = ?",
                           "select * from param_ajustes_view where grupo = ? and "
                           "codigo_ajuste = ? and idioma = ?");
    while (code && params.next())
        screen.AddParam(Integer(params, "codigo_parametro"),
                        TitleWithUnit(Trimmed(params, "titulo"), Trimmed(params, "unidade")));
    if (!error.isEmpty()) {
        MessageDlgEx(Text("IDS_0"), Text("ERRO_CATALOGO") + error, mtError, {Text("IDS_2")}, 1, 1);
        return;
    }
    screen.exec();
    list->setFocus();
    list->clearSelection();
}
