// The diagnosis screen's lists and buttons: what FormShow reads from the catalogue, the
// parameter lists' ticks and colours, the buttons' enabling, the strip's scrolling.
#include "diagnosis/TfrmDiag.h"

#include "data/DialogPresenter.h"
#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TitleWithUnit.h"
#include "diagnosis/CatalogueQuery.h"
#include "link/TFrame.h"
#include "ui/ShellPictures.h"
#include "ui/TfrmTop.h"
#include "ui/VisualStyles.h"

#include <QCollator>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>

namespace {

// Column of a parameter row's flag in LVParamSVG: "A" selectable, "D" not, "0" the select-all row.
constexpr int kFlag = 2;
// PaintParamRows gives the select-all row the first colour, any ticked row the second, and a
// LVParamSVG row flagged "D" the third; any other row gets the style's list text colour.
const QColor kSelectAllColour(255, 0, 255);
const QColor kTickedColour(0, 128, 128);
const QColor kDisabledColour(128, 128, 128);

// LoadParamList builds the select-all row with an empty caption, and code rows carry their trimmed
// code. A code row whose code trims to nothing would also count as the select-all row.
bool IsSelectAll(const QTreeWidgetItem* item) {
    return item->text(0).isEmpty();
}

// The rows of one group of a list view (parameters, adjustments, actuators) in their order; view
// is one of the program's own table names.
QString GroupRowsSql(const QString& view) {
    // The view name is pasted into the text, not bound. The two placeholders take the language and
    // then the group, which is the order every caller passes them in.
    return QStringLiteral("select * from %1 where idioma = ? and grupo = ? order by indice")
        .arg(view);
}

} // namespace

// Without DM the query gets a default QSqlDatabase, so prepare and exec fail on it. Forward-only
// means rows can be walked once with next(); no caller here seeks back.
QSqlQuery CatalogueQuery() {
    QSqlQuery q(DM != nullptr ? DM->Database() : QSqlDatabase());
    q.setForwardOnly(true);
    return q;
}

// Arguments are bound by position, in the order given. The query comes back even when it failed,
// and next() on it then returns false, so callers can loop without checking. Only the first
// failure is written into error: a chain of calls sharing one string reports the earliest message,
// while the later calls still run.
QSqlQuery RunCatalogue(const QString& sql, const QVariantList& args, QString& error,
                       SilentFailure silent) {
    QSqlQuery q = CatalogueQuery();
    bool ok = q.prepare(sql);
    for (const QVariant& a : args)
        q.addBindValue(a);
    ok = ok && q.exec();
    // When prepare fails, exec is never reached, but the bind values are still added.
    if (!ok && error.isEmpty()) {
        error = q.lastError().text();
        // A failure can leave the driver's message empty, for instance when there is no database.
        // Only callers that pass IsAnError then get a text. With any other value, error stays
        // empty and the caller sees no failure.
        if (error.isEmpty() && silent == SilentFailure::IsAnError)
            error = QStringLiteral("not open");
    }
    return q;
}

// Returns false after showing the catalogue error, and true once every list is loaded. The buttons
// are disabled first and enabled later by HabilitaBotoes. The language must be set before the
// loaders run, because some column names they read come from Text.
bool TfrmDiag::FormShow() {
    // The style sheet in force gives these their colours: the step list is read while the
    // panels are disabled, and the actuator list sits on the dialogs' background.
    const QString listText =
        QStringLiteral("color: %1;").arg(ActiveStyleListTextColour().name(QColor::HexRgb));
    for (QLabel* line : ProgressTexts)
        line->setStyleSheet(listText);
    LVAtuadores->setStyleSheet(QStringLiteral("QTreeWidget { background: %1; }")
                                   .arg(ActiveStyleButtonFaceColour().name(QColor::HexRgb)));
    DesabilitaBotoes();
    // With no DiagFLX the screen falls back to Portuguese.
    FLanguage = DiagFLX != nullptr ? NormalizedLanguage(DiagFLX->Idioma()) : idPortugues;
    FTexts.SetLanguage(FLanguage);
    Retranslate();
    setWindowTitle(QStringLiteral("VLM"));
    frmTop->Preenche();
    frmTop->btnClose->hide();
    LoadThemedButton(btnBack, QStringLiteral("btnBack"));

    const qint64 serial = DiagFLX != nullptr ? DiagFLX->nrSerie() : -1;
    // Both bounds are exclusive. With low 100 and high 200, serial 150 shows the button and 100
    // does not. Without DiagFLX the serial is -1.
    btnSerialDebug->setVisible(SerialDebugRange.set && serial > SerialDebugRange.low &&
                               serial < SerialDebugRange.high);
    PStart();

    // Every list and label is emptied first, so opening the screen again does not add rows on top
    // of the previous ones.
    ScrollBox->horizontalScrollBar()->setValue(0);
    AjustesPanel->hide();
    AtuadorPanel->hide();
    for (QTreeWidget* list : {LVFalhas, LVAjustes, LVAtuadores, LVParamVG, LVParamSVG})
        list->clear();
    pnlVersaoSW->clear();
    lblInfo->clear();
    lblMultiplex->clear();

    QString error;
    // The && chain stops at the first loader that fails, and FCatalogueError holds its message.
    // LoadGroups clears that string first, so an error left from an earlier showing is not
    // reported again.
    bool ok = LoadGroups();
    ok =
        ok && LoadParamList(LVParamVG, QStringLiteral("param_vg"), codigo_grupo_visualgraph, false);
    ok =
        ok && LoadParamList(LVParamSVG, QStringLiteral("param_svg"), codigo_grupo_parametros, true);
    ok = ok && LoadSimpleList(LVAjustes, QStringLiteral("ajustes_view"), codigo_grupo_ajustes);
    ok =
        ok && LoadSimpleList(LVAtuadores, QStringLiteral("atuadores_view"), codigo_grupo_atuadores);
    ok = ok && LoadQuestions();
    if (!ok) {
        MessageDlgEx(Text("IDS_0"), Text("ERRO_CATALOGO") + FCatalogueError, mtError,
                     {Text("IDS_2")}, 1, 1);
        return false;
    }
    // The panels were hidden above. They reappear only when their list received rows.
    AjustesPanel->setVisible(LVAjustes->topLevelItemCount() > 0);
    AtuadorPanel->setVisible(LVAtuadores->topLevelItemCount() > 0);

    if (DM2 != nullptr) {
        DM2->GRavaSistemaUsado(id_montadora, id_grupomodelo, id_modelo, id_sistema, cAdaptador,
                               codigoModeloDiag, progMultiplex, adaptadorimagem, titulo);
        DM2->GravaLog(id_montadora, id_grupomodelo, id_modelo, id_sistema, flDiagnosticoAberto,
                      QString());
    }
    return true;
}

// All groups are zeroed first. When the model and system have no association row, every group
// stays 0 and HabilitaBotoes enables none of their buttons. Only the first row, in sigla_sistema
// order, is used. A column missing from the record gives index -1, an invalid value, and so 0.
bool TfrmDiag::LoadGroups() {
    codigo_grupo_falhas = codigo_falhas_genericas = codigo_grupo_parametros = 0;
    codigo_grupo_visualgraph = codigo_grupo_ajustes = codigo_grupo_atuadores = 0;
    FCatalogueError.clear();
    QSqlQuery q = RunCatalogue(
        QStringLiteral("select associacao_modelo_grupos.* from associacao_modelo_grupos "
                       "inner join sistemas on sistemas.codigo_sistema = "
                       "associacao_modelo_grupos.codigo_sistema "
                       "where associacao_modelo_grupos.codigo_modelo = ? and "
                       "associacao_modelo_grupos.codigo_sistema = ? order by sigla_sistema"),
        {id_modelo, id_sistema}, FCatalogueError);
    // Only a failed query counts as an error; an empty result still returns true.
    if (!FCatalogueError.isEmpty())
        return false;
    if (q.next()) {
        const QSqlRecord r = q.record();
        const auto value = [&](const char* column) {
            return q.value(r.indexOf(QString::fromLatin1(column))).toInt();
        };
        codigo_grupo_falhas = value("codigo_grupo_falhas");
        codigo_grupo_parametros = value("codigo_grupo_parametros");
        codigo_grupo_visualgraph = value("codigo_grupo_visualgraph");
        codigo_grupo_atuadores = value("codigo_grupo_atuadores");
        codigo_grupo_ajustes = value("codigo_grupo_ajustes");
        codigo_falhas_genericas = value("usa_falhas_genericas");
    }
    // The generic OBD system: its own fault and parameter groups and nothing else.
    if (id_sistema == 700) {
        // With these values HabilitaBotoes can enable only the fault and parameter buttons for
        // this system.
        codigo_grupo_falhas = 700;
        codigo_grupo_parametros = 700;
        codigo_grupo_visualgraph = codigo_grupo_atuadores = codigo_grupo_ajustes = 0;
        codigo_falhas_genericas = 0;
    }
    return true;
}

// For the LVParamSVG list, system 700 flags every row "D" until ConfiguraParametros finds its code
// among the valid ones. Other systems start every row as "A". The check box is in column 1 and the
// code is in column 0.
bool TfrmDiag::LoadParamList(QTreeWidget* list, const QString& view, int grupo, bool svg) {
    QSqlQuery q = RunCatalogue(GroupRowsSql(view), {FLanguage, grupo}, FCatalogueError);
    if (!FCatalogueError.isEmpty())
        return false;
    QList<QTreeWidgetItem*> rows;
    // The unit column's name comes from the text table.
    const QString unitColumn = Text("IDS_5");
    while (q.next()) {
        const QString text = TitleWithUnit(q.value(QStringLiteral("titulo")).toString(),
                                           q.value(unitColumn).toString());
        auto* item =
            new QTreeWidgetItem({q.value(QStringLiteral("codigo")).toString().trimmed(), text});
        item->setCheckState(1, Qt::Unchecked);
        if (svg)
            item->setText(kFlag, id_sistema == 700 ? QStringLiteral("D") : QStringLiteral("A"));
        rows.push_back(item);
    }
    // The select-all row is added only when the group has rows, and always goes first. Code rows
    // therefore start at index 1.
    if (!rows.isEmpty()) {
        auto* all = new QTreeWidgetItem({QString(), Text("IDS_62")});
        all->setCheckState(1, Qt::Unchecked);
        if (svg)
            all->setText(kFlag, QStringLiteral("0"));
        rows.push_front(all);
    }
    // The row's click handler ticks it; the list must not tick it too when the box is hit.
    for (QTreeWidgetItem* row : rows)
        row->setFlags(row->flags() & ~Qt::ItemIsUserCheckable);
    list->addTopLevelItems(rows);
    // The graph list's descriptions take their width; the plain list's column is fixed.
    if (!svg)
        list->resizeColumnToContents(1);
    // Rows are coloured once here and again after every click.
    PaintParamRows(list);
    return true;
}

// Unlike the parameter lists, the code here is kept untrimmed and only the title is trimmed.
bool TfrmDiag::LoadSimpleList(QTreeWidget* list, const QString& view, int grupo) {
    QSqlQuery q = RunCatalogue(GroupRowsSql(view), {FLanguage, grupo}, FCatalogueError);
    if (!FCatalogueError.isEmpty())
        return false;
    QList<QTreeWidgetItem*> rows;
    while (q.next())
        rows.push_back(
            new QTreeWidgetItem({q.value(QStringLiteral("codigo")).toString(),
                                 q.value(QStringLiteral("titulo")).toString().trimmed()}));
    list->addTopLevelItems(rows);
    return true;
}

// The question codes are collected first, then each one is filled by two more queries. A failure
// inside the loop does not stop it: the first message is kept, and the method returns false.
bool TfrmDiag::LoadQuestions() {
    InfoAdicional.clear();
    QSqlQuery q =
        RunCatalogue(QStringLiteral("select * from informacao_solicitada where codigo_modelo = ? "
                                    "and codigo_sistema = ?"),
                     {id_modelo, id_sistema}, FCatalogueError);
    if (!FCatalogueError.isEmpty())
        return false;
    while (q.next()) {
        TInfoAdicional info;
        // Column names here come from the text table, not from literals.
        info.codigo_info = q.value(Text("IDS_70")).toInt();
        InfoAdicional.push_back(info);
    }
    // The questions are read in Portuguese whatever the screen's language.
    for (TInfoAdicional& info : InfoAdicional) {
        QSqlQuery t = RunCatalogue(QStringLiteral("select * from traducao_info_solicitada where "
                                                  "codigo_info = ? and codigo_idioma = ?"),
                                   {info.codigo_info, idPortugues}, FCatalogueError);
        if (t.next())
            info.msg = t.value(Text("IDS_72")).toString();
        QSqlQuery o = RunCatalogue(QStringLiteral("select * from opcoes_sistema_selecionado where "
                                                  "codigo_info = ? and codigo_idioma = ?"),
                                   {info.codigo_info, idPortugues}, FCatalogueError);
        // The first option row fills button 1 and the second fills button 2. Any further rows are
        // ignored.
        if (o.next()) {
            info.btn1msg = o.value(Text("IDS_74")).toString();
            info.btn1cod = o.value(Text("IDS_75")).toInt();
            if (o.next()) {
                info.btn2msg = o.value(Text("IDS_74")).toString();
                info.btn2cod = o.value(Text("IDS_75")).toInt();
            }
        }
    }
    return FCatalogueError.isEmpty();
}

// Every column's background is reset to the window colour, but only column 1's text colour
// changes. The select-all colour wins over the ticked colour, and the ticked colour wins over the
// "D" colour.
void TfrmDiag::PaintParamRows(QTreeWidget* list) {
    const QColor normal = ActiveStyleListTextColour();
    const QBrush window(ActiveStyleWindowColour());
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = list->topLevelItem(i);
        for (int column = 0; column < list->columnCount(); ++column)
            item->setBackground(column, window);
        QColor colour = normal;
        if (IsSelectAll(item))
            colour = kSelectAllColour;
        else if (item->checkState(1) == Qt::Checked)
            colour = kTickedColour;
        else if (list == LVParamSVG && item->text(kFlag) == QStringLiteral("D"))
            colour = kDisabledColour;
        item->setForeground(1, colour);
    }
}

// The clicked row's tick is flipped. When it is the select-all row, the loop starting at 0 gives
// every row, itself included, the same new state, and its caption switches between the two texts.
void TfrmDiag::LVParamVGClick(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    const bool ticked = item->checkState(1) != Qt::Checked;
    item->setCheckState(1, ticked ? Qt::Checked : Qt::Unchecked);
    if (IsSelectAll(item)) {
        item->setText(1, Text(ticked ? "IDS_89" : "IDS_62"));
        for (int i = 0; i < LVParamVG->topLevelItemCount(); ++i)
            LVParamVG->topLevelItem(i)->setCheckState(1, item->checkState(1));
    }
    LVParamVG->clearSelection();
    PaintParamRows(LVParamVG);
}

// The select-all row ticks or unticks only rows flagged "A". Its own flag is "0", so the loop
// skips it. If no row is "A", it returns to unticked. For example, with three rows all "D",
// selectable stays 0 and nothing is ticked. A clicked "D" row is flipped and then unticked at
// once, so it never stays ticked.
void TfrmDiag::LVParamSVGClick(QTreeWidgetItem* item) {
    if (item == nullptr)
        return;
    const bool ticked = item->checkState(1) != Qt::Checked;
    item->setCheckState(1, ticked ? Qt::Checked : Qt::Unchecked);
    if (IsSelectAll(item)) {
        int selectable = 0;
        for (int i = 0; i < LVParamSVG->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = LVParamSVG->topLevelItem(i);
            if (row->text(kFlag) == QStringLiteral("A")) {
                row->setCheckState(1, item->checkState(1));
                ++selectable;
            }
        }
        if (selectable > 0) {
            item->setText(1, Text(ticked ? "IDS_89" : "IDS_62"));
        } else {
            item->setText(1, Text("IDS_62"));
            item->setCheckState(1, Qt::Unchecked);
        }
    } else if (item->text(kFlag) == QStringLiteral("D")) {
        item->setCheckState(1, Qt::Unchecked);
    }
    LVParamSVG->clearSelection();
    PaintParamRows(LVParamSVG);
}

// This only ever raises a flag to "A"; it never sets "D". The valid list is read up to its end or
// up to its first negative entry, whichever comes first. Updates stay off while the rows are
// reflagged, taken out and added back.
void TfrmDiag::ConfiguraParametros() {
    LVParamSVG->setUpdatesEnabled(false);
    for (int i = 0; i < LVParamSVG->topLevelItemCount(); ++i) {
        QTreeWidgetItem* row = LVParamSVG->topLevelItem(i);
        if (IsSelectAll(row))
            continue;
        const int code = row->text(0).toInt();
        for (std::size_t k = 0;
             k < FFrame.ParametrosValidos.size() && FFrame.ParametrosValidos[k] >= 0; ++k) {
            if (FFrame.ParametrosValidos[k] == code) {
                row->setText(kFlag, QStringLiteral("A"));
                break;
            }
        }
    }
    // By the codes as text, the select-all row (empty caption) first.
    QList<QTreeWidgetItem*> rows;
    // Taking every item out passes the rows to this code, and addTopLevelItems hands them back to
    // the list.
    while (LVParamSVG->topLevelItemCount() > 0)
        rows.push_back(LVParamSVG->takeTopLevelItem(0));
    // The comparison is textual, so "10" sorts before "9". Rows with equal captions keep their
    // order, because the sort is stable.
    std::stable_sort(rows.begin(), rows.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
        return QString::localeAwareCompare(a->text(0), b->text(0)) < 0;
    });
    LVParamSVG->addTopLevelItems(rows);
    PaintParamRows(LVParamSVG);
    LVParamSVG->setUpdatesEnabled(true);
}

void TfrmDiag::CodigoUCE() {
    lblInfo->setText(Text("IDS_31") + FFrame.UCE());
}

void TfrmDiag::InfoTxt() {
    lblInfo->setText(FFrame.InfoTxt());
}

// Running begins here, when the first enable happens during Starting. This method only enables
// buttons. The print button depends on the fault rows present at the moment of the call.
void TfrmDiag::HabilitaBotoes() {
    ScrollBox->setEnabled(true);
    Label5->setEnabled(true);
    btnBack->setEnabled(true);
    if (FState == State::Starting)
        FState = State::Running;
    if (codigo_grupo_falhas != 0 || codigo_falhas_genericas != 0) {
        btnFalhas->setEnabled(true);
        btnApagaFalhas->setEnabled(true);
        btnImprimeFalhas->setEnabled(LVFalhas->topLevelItemCount() > 0);
    }
    if (codigo_grupo_ajustes != 0)
        btnAjustes->setEnabled(true);
    if (codigo_grupo_atuadores != 0)
        btnAtuadores->setEnabled(true);
    if (codigo_grupo_parametros != 0 || codigo_grupo_visualgraph != 0)
        btnContinuo->setEnabled(true);
}

void TfrmDiag::DesabilitaBotoes() {
    ScrollBox->setEnabled(false);
    for (QPushButton* b :
         {btnFalhas, btnAjustes, btnAtuadores, btnApagaFalhas, btnContinuo, btnImprimeFalhas})
        b->setEnabled(false);
    Label5->setEnabled(false);
    btnBack->setEnabled(false);
}

// Each call moves the strip 100 pixels and clamps it between 0 and the maximum. From 250 with a
// maximum of 300, forward gives 300; from 50, back gives 0.
void TfrmDiag::ScrollStrip(bool forward) {
    QScrollBar* bar = ScrollBox->horizontalScrollBar();
    const int step = 100;
    if (forward)
        bar->setValue(std::min(bar->value() + step, std::max(bar->maximum(), 0)));
    else
        bar->setValue(std::max(bar->value() - step, 0));
}
