/*
 * Implements the parameter list and the frame around it. The list keeps FChecked as its own count
 * of ticked rows and funnels every tick change through ToggleRow. ParametroChangeAllowed is asked,
 * from a row's tick and that count, before a change is made. The mouse, key, cursor-move and
 * selection hooks all apply the same test, so a refused row cannot be ticked, reached or selected
 * by any route. The frame puts a title above the list, fills it through SetParametros and
 * retranslates its captions when the table's language changes.
 */
#include "shell/TparametroFrame.h"

#include "data/TextTable.h"
#include "data/ui_text/PlainToolTip.h"
#include "shell/NavigationRules.h"
#include "shell/PageWidgets.h"
#include "shell/ScreenTexts.h"
#include "ui/CheckColumnDelegate.h"
#include "ui/VisualStyles.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

// Column 0 holds the code, and CheckColumnDelegate draws its tick. Editing is off, so the only way
// to change a row is a tick toggle. Pixel scrolling and EnableTouchScrolling on the viewport let
// the list be dragged by touch.
TParametroListView::TParametroListView(QWidget* parent) : QTreeWidget(parent) {
    setColumnCount(2);
    setHeaderHidden(true);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    header()->setStretchLastSection(true);
    setColumnWidth(0, 130);
    setItemDelegateForColumn(0, new CheckColumnDelegate(this));
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(19);
    setFont(font);
    setIconSize(QSize(26, 26));
    EnableTouchScrolling(viewport());
}

void TParametroListView::AddParametro(const ParametroRow& row) {
    auto* item = new QTreeWidgetItem(this);
    item->setText(0, QString::number(row.codigo));
    item->setText(1, row.descricao);
    item->setToolTip(1, PlainToolTip(row.descricao));
    // Ticks change only through ToggleRow, which keeps the cap.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    item->setCheckState(0, Qt::Unchecked);
    item->setSizeHint(0, QSize(130, 40));
}

// FChecked must be reset along with the items, because nothing else recounts the ticks.
void TParametroListView::Limpa() {
    clear();
    FChecked = 0;
}

int TParametroListView::ParamCount() const {
    return FChecked;
}

bool TParametroListView::IsChecked(int row) const {
    const QTreeWidgetItem* item = topLevelItem(row);
    return item != nullptr && item->checkState(0) == Qt::Checked;
}

// An invalid index is a click or move outside any row, so it is let through unchanged.
bool TParametroListView::ChangeAllowed(const QModelIndex& index) const {
    if (!index.isValid())
        return true;
    return ParametroChangeAllowed(IsChecked(index.row()), FChecked);
}

bool TParametroListView::ToggleRow(int row) {
    QTreeWidgetItem* item = topLevelItem(row);
    // The test uses the tick as it is before the change, so a ticked row can always be unticked if
    // ParametroChangeAllowed allows it.
    if (item == nullptr || !ParametroChangeAllowed(IsChecked(row), FChecked))
        return false;
    const bool check = item->checkState(0) != Qt::Checked;
    item->setCheckState(0, check ? Qt::Checked : Qt::Unchecked);
    // The count moves with each flip: with FChecked at 3, ticking a row makes it 4 and unticking a
    // row brings it back to 3.
    FChecked += check ? 1 : -1;
    PaintRow(item);
    return true;
}

// Unticked rows get empty QVariants, which clears the colours so the list's defaults show again.
// Ticked rows are drawn bold in the active style's colours.
void TParametroListView::PaintRow(QTreeWidgetItem* item) {
    const bool checked = item->checkState(0) == Qt::Checked;
    QFont font = this->font();
    font.setBold(checked);
    for (int column = 0; column < 2; ++column) {
        item->setData(column, Qt::ForegroundRole,
                      checked ? QVariant(QBrush(ActiveStyleLimeColour())) : QVariant());
        item->setData(column, Qt::BackgroundRole,
                      checked ? QVariant(QBrush(ActiveStyleWindowColour())) : QVariant());
        item->setFont(column, font);
    }
}

QList<int> TParametroListView::CheckedCodes() const {
    QList<int> codes;
    for (int row = 0; row < topLevelItemCount(); ++row)
        if (IsChecked(row))
            codes.append(topLevelItem(row)->text(0).toInt());
    return codes;
}

void TParametroListView::mousePressEvent(QMouseEvent* event) {
    const QModelIndex index = indexAt(event->position().toPoint());
    // A refused row swallows the press before the base class can select or focus it.
    if (!ChangeAllowed(index)) {
        event->accept();
        return;
    }
    // The base class handles selection first. Only after that does a left press on a row flip its
    // tick, so each click toggles once.
    QTreeWidget::mousePressEvent(event);
    if (index.isValid() && event->button() == Qt::LeftButton)
        ToggleRow(index.row());
}

void TParametroListView::keyPressEvent(QKeyEvent* event) {
    // Space is consumed in every case, so the base class never sees it. With no current row it
    // does nothing.
    if (event->key() == Qt::Key_Space) {
        if (currentIndex().isValid())
            ToggleRow(currentIndex().row());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

QModelIndex TParametroListView::moveCursor(CursorAction cursorAction,
                                           Qt::KeyboardModifiers modifiers) {
    const QModelIndex next = QTreeWidget::moveCursor(cursorAction, modifiers);
    // A keyboard move that would land on a refused row leaves the cursor where it is.
    return ChangeAllowed(next) ? next : currentIndex();
}

QItemSelectionModel::SelectionFlags
TParametroListView::selectionCommand(const QModelIndex& index, const QEvent* event) const {
    // NoUpdate keeps a refused row out of the selection however it was reached.
    if (!ChangeAllowed(index))
        return QItemSelectionModel::NoUpdate;
    return QTreeWidget::selectionCommand(index, event);
}

TparametroFrame::TparametroFrame(QWidget* parent) : QFrame(parent) {
    StartPagePanel(this);
    setFixedWidth(kWidth);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->setSpacing(0);
    Panel16 = MakePageTitle(this, 24);
    Panel16->setFixedHeight(56);
    lv = new TParametroListView(this);
    layout->addWidget(Panel16);
    layout->addWidget(lv, 1);
    // Traduz runs once for the current language and again on each LanguageChanged of the frame's
    // table.
    Traduz();
    connect(&ScreenTable(kTable), &TextTable::LanguageChanged, this, &TparametroFrame::Traduz);
}

void TparametroFrame::SetParametros(const QList<ParametroRow>& rows) {
    // Replacing the rows clears every tick, so ParamCount starts again from zero.
    lv->Limpa();
    for (const ParametroRow& row : rows)
        lv->AddParametro(row);
}

void TparametroFrame::Traduz() {
    Panel16->setText(ScreenText(kTable, QStringLiteral("Panel16.Caption")));
    lv->setHeaderLabels({QString(), ScreenText(kTable, QStringLiteral("lv.Columns[1].Caption"))});
}
