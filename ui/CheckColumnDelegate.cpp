#include "ui/CheckColumnDelegate.h"

#include <QApplication>
#include <QPainter>

#include <algorithm>

void CheckColumnDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    const QStyle* style = widget != nullptr ? widget->style() : QApplication::style();
    if (!(opt.features & QStyleOptionViewItem::HasCheckIndicator)) {
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        return;
    }
    QStyleOptionViewItem box(opt);
    box.text.clear();
    style->drawControl(QStyle::CE_ItemViewItem, &box, painter, widget);

    const QRect check = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &box, widget);
    QStyleOptionViewItem text(opt);
    text.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    text.state &= ~QStyle::State_HasFocus;
    text.rect.setLeft(std::max(check.right() + 1 + kGap, opt.rect.left()));
    if (text.rect.isValid())
        style->drawControl(QStyle::CE_ItemViewItem, &text, painter, widget);
}
