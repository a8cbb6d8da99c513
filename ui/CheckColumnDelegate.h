#pragma once

// Paints a list column that carries a tick box: the box, then the column's text to its right.
// The style sheets size the box and give it margins; the base style places the text as if the
// box were its own, smaller one, so the box would cover the text.

#include <QStyledItemDelegate>

class CheckColumnDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;

private:
    static constexpr int kGap = 6;
};
