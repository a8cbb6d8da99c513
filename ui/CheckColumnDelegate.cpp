/*
 * Draws check-box cells in two passes. First the row background and the box, with text and focus
 * removed. Then the text alone, in a rect starting kGap pixels right of the box the style reports,
 * with the check feature off so it is laid out as plain text. Cells without a box take a single
 * ordinary pass. sizeHint raises the row to the box height plus kBoxMargin above and below.
 */
#include "ui/CheckColumnDelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

namespace {

// The style of the view drawing the item, else the application's style.
const QStyle* StyleOf(const QStyleOptionViewItem& opt) {
    return opt.widget != nullptr ? opt.widget->style() : QApplication::style();
}

} // namespace

void CheckColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = StyleOf(opt);
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    // The row's background and the box. The focus frame goes round the text: drawn here, the
    // style would put it where its own box would end, over the sheet's larger one.
    QStyleOptionViewItem box(opt);
    box.text.clear();
    box.state &= ~QStyle::State_HasFocus;
    style->drawControl(QStyle::CE_ItemViewItem, &box, painter, widget);

    // The box rect as the style sizes it, measured on the option actually used for the box.
    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
    QStyleOptionViewItem text(opt);
    text.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    // The text starts past the box plus the gap, but never left of the cell. For example, a box
    // whose right edge is 25 puts the text at 32. A box filling the cell leaves an invalid rect,
    // and no text is drawn.
    text.rect.setLeft(std::max(check.right() + 1 + kGap, opt.rect.left()));
    if (text.rect.isValid())
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
}

QSize CheckColumnDelegate::sizeHint(const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    if (opt.features & QStyleOptionViewItem::HasCheckIndicator) {
        const QRect check =
            StyleOf(opt)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, opt.widget);
        // For example, a 20-pixel box makes the row at least 24 pixels tall.
        size.setHeight(std::max(size.height(), check.height() + 2 * kBoxMargin));
    }
    return size;
}
