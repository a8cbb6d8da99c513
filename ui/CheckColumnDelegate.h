#pragma once

// Paints a list column that carries a tick box: the box, then the column's text to its right.
// The style sheets size the box and give it margins; the base style places the text as if the
// box were its own, smaller one, so the box would cover the text. Rows are made tall enough for
// the sheets' box, so that a box stays inside its row.

#include <QStyledItemDelegate>

class CheckColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    static constexpr int kGap = 6;
    // Room above and below the box, so that the boxes of neighbouring rows do not touch.
    static constexpr int kBoxMargin = 2;
};
