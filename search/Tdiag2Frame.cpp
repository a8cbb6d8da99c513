/*
 * Builds one system's result panel: a fixed-width left column with the button, then the system
 * tree TV and the fault tree TVF side by side, TVF taking the spare width. Both trees are
 * WrappingTree objects whose delegate recomputes row heights from the viewport width, so long
 * lines wrap. sInit must come first: it clears both trees and creates TV's root, under which sAdd
 * appends; fInit creates TVF's header, under which fAdd appends, and each of the two appends does
 * nothing when its top item is missing. The button stays disabled until sStatus(true) marks the
 * system answered.
 */
#include "search/Tdiag2Frame.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// A pixel size keeps the text the same height in pixels whatever the screen's resolution.
QFont LightFont(int pixels) {
    QFont f(QStringLiteral("Segoe UI Light"));
    f.setPixelSize(pixels);
    return f;
}

// Sizes a row for its text wrapped at the width the row has in the view, below its indentation.
class WrappingDelegate : public QStyledItemDelegate {
public:
    explicit WrappingDelegate(QTreeView* view) : QStyledItemDelegate(view), FView(view) {}

    // The width offered is the viewport's minus one indentation per ancestor; for a child of the
    // root, with a 400-pixel viewport and indentation 35, the text wraps at 365 pixels.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        int depth = 0;
        for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
            ++depth;
        QStyleOptionViewItem o(option);
        // A valid rectangle: the style wraps only within one.
        o.rect = QRect(0, 0, qMax(1, FView->viewport()->width() - depth * FView->indentation()),
                       qMax(1, option.rect.height()));
        return QStyledItemDelegate::sizeHint(o, index);
    }

private:
    QTreeView* FView;
};

// Long lines wrap within the tree's width instead of being cut; the rows follow a new width,
// also the one a vertical scroll bar leaves.
class WrappingTree : public QTreeWidget {
public:
    // With eliding and the horizontal scroll bar both off, the only way a long line fits is to
    // wrap within the viewport's width.
    explicit WrappingTree(QWidget* parent) : QTreeWidget(parent) {
        setWordWrap(true);
        setTextElideMode(Qt::ElideNone);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setItemDelegate(new WrappingDelegate(this));
    }

protected:
    // A viewport resize, including the one caused by a vertical scroll bar appearing, relays out
    // the items so every row's sizeHint is asked again with the new width.
    bool viewportEvent(QEvent* event) override {
        if (event->type() == QEvent::Resize)
            scheduleDelayedItemsLayout();
        return QTreeWidget::viewportEvent(event);
    }
};

QTreeWidget* MakeTree(QWidget* parent, const char* name) {
    auto* tree = new WrappingTree(parent);
    tree->setObjectName(QString::fromLatin1(name));
    tree->setHeaderHidden(true);
    tree->setFrameShape(QFrame::NoFrame);
    tree->setFont(LightFont(21));
    // The delegate subtracts this indentation once per level when it works out the wrap width.
    tree->setIndentation(35);
    tree->setRootIsDecorated(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setContentsMargins(5, 5, 5, 5);
    tree->setIconSize(QSize(16, 16));
    return tree;
}

// kAnswered gives a green disc with a white tick; any other value, kPending included, gives a
// plain red disc.
QIcon StateIcon(int image) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(image == Tdiag2Frame::kAnswered ? QColor(0, 160, 0) : QColor(210, 0, 0));
    painter.drawEllipse(0, 0, 16, 16);
    if (image == Tdiag2Frame::kAnswered) {
        painter.setPen(QPen(Qt::white, 2));
        painter.drawPolyline(QPolygonF({QPointF(4, 8), QPointF(7, 11), QPointF(12, 5)}));
    }
    return QIcon(p);
}

} // namespace

Tdiag2Frame::Tdiag2Frame(QWidget* parent) : QFrame(parent) {
    resize(kDesignWidth, kDesignHeight);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedWidth(kPanel1Width);
    auto* left = new QVBoxLayout(Panel1);
    btn = new QPushButton(QStringLiteral("Executar"), Panel1);
    btn->setObjectName(QStringLiteral("btn"));
    btn->setFlat(true);
    btn->setFont(LightFont(19));
    btn->setMinimumHeight(48);
    // Enabled only by sStatus(true); sInit disables it again.
    btn->setEnabled(false);
    // Pending panels must show that there is nothing to run yet, whatever the style.
    btn->setStyleSheet(QStringLiteral("QPushButton:disabled { color: gray; }"));
    left->addWidget(btn);
    left->addStretch(1);
    TV = MakeTree(this, "TV");
    TVF = MakeTree(this, "TVF");
    row->addWidget(Panel1);
    row->addWidget(TV);
    row->addWidget(TVF, 1);
    connect(btn, &QPushButton::clicked, this, &Tdiag2Frame::btnClick);
    // Sizes TV before the first resize event arrives.
    FrameResize();
}

void Tdiag2Frame::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    FrameResize();
}

void Tdiag2Frame::FrameResize() {
    // With the design width of 1135, TV gets (1135 - 158) / 2 - 100 = 388 pixels; a frame narrower
    // than 358 pixels gives a negative result, which becomes 0.
    TV->setFixedWidth(qMax(0, (width() - kPanel1Width) / 2 - 100));
}

// Does nothing before sInit has created the root; the picture is also stored in the root's
// Qt::UserRole.
void Tdiag2Frame::SetStateImage(int image) {
    if (QTreeWidgetItem* root = TV->topLevelItem(0)) {
        root->setIcon(0, StateIcon(image));
        root->setData(0, Qt::UserRole, image);
    }
}

// Clears the fault tree too, so calling it again resets the panel completely, including the
// button.
void Tdiag2Frame::sInit(const QString& nome) {
    TV->clear();
    TVF->clear();
    auto* root = new QTreeWidgetItem(TV, {nome});
    Q_UNUSED(root);
    SetStateImage(kPending);
    btn->setEnabled(false);
    TV->expandAll();
    lblSistema = nome;
}

void Tdiag2Frame::sAdd(const QString& s) {
    QTreeWidgetItem* root = TV->topLevelItem(0);
    if (root == nullptr)
        return;
    new QTreeWidgetItem(root, {s});
    TV->expandAll();
}

// false changes nothing: the only way back to the pending picture is sInit.
void Tdiag2Frame::sStatus(bool b) {
    if (!b)
        return;
    SetStateImage(kAnswered);
    btn->setEnabled(true);
}

// Adds a new top-level header each time; fAdd always appends under the first one, so a second call
// without sInit does not start a new list. Zero gives the "not found" header, 3 gives "3
// falha(s)".
void Tdiag2Frame::fInit(int i) {
    const QString header = i != 0 ? QStringLiteral("FALHAS: %1 falha(s) encontrada(s)!").arg(i)
                                  : QStringLiteral("FALHAS: Não foram encontradas!");
    new QTreeWidgetItem(TVF, {header});
    TVF->expandAll();
}

void Tdiag2Frame::fAdd(const QString& cod, const QString& desc) {
    QTreeWidgetItem* root = TVF->topLevelItem(0);
    if (root == nullptr)
        return;
    new QTreeWidgetItem(root, {cod + QStringLiteral(" - ") + desc});
    TVF->expandAll();
}

void Tdiag2Frame::btnClick() {
    Q_EMIT diagClick(idx);
}
