// A ticked box in a list column is drawn whole and once under every style: inside its row, and
// in the row that has the focus and the pointer the same as in any other, with nothing laid over
// it.

#include "ui/CheckColumnDelegate.h"
#include "ui/VisualStyles.h"

#include "../common/StyleInForce.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QTreeWidget>

#include <string>
#include <vector>

namespace {

class Exposed : public CheckColumnDelegate {
public:
    using CheckColumnDelegate::CheckColumnDelegate;
    using CheckColumnDelegate::initStyleOption;
};

class TickBox : public ::testing::TestWithParam<std::string> {};

TEST_P(TickBox, IsDrawnWholeWhateverTheRowsState) {
    testsupport::StyleInForce style(GetParam().c_str());
    // As the diagnosis screen's parameter lists.
    QTreeWidget list;
    list.setHeaderHidden(true);
    list.setRootIsDecorated(false);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(19);
    list.setFont(font);
    auto* delegate = new Exposed(&list);
    list.setItemDelegateForColumn(0, delegate);
    auto* item = new QTreeWidgetItem(&list, {QStringLiteral("Rotação do motor (rpm)")});
    item->setCheckState(0, Qt::Checked);
    list.resize(400, 200);
    list.show();
    QApplication::processEvents();

    const QModelIndex index = list.model()->index(0, 0);
    QStyleOptionViewItem opt;
    opt.initFrom(list.viewport());
    opt.widget = &list;
    opt.rect = list.visualRect(index);
    opt.state &= ~QStyle::State_HasFocus;
    const auto draw = [&](QStyle::State extra) {
        QStyleOptionViewItem o(opt);
        o.state |= extra;
        QImage image(opt.rect.bottomRight().x() + 1, opt.rect.bottomRight().y() + 1,
                     QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::white);
        QPainter painter(&image);
        delegate->paint(&painter, o, index);
        return image;
    };
    QStyleOptionViewItem full(opt);
    delegate->initStyleOption(&full, index);
    const QRect box =
        list.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &full, &list);
    ASSERT_FALSE(box.isEmpty());
    // The row is as tall as the sheet's box needs.
    EXPECT_TRUE(opt.rect.contains(box)) << "a box " << box.height() << " high at " << box.top()
                                        << " in a row " << opt.rect.height() << " high";
    // The row that was just clicked: the pointer over it, the focus on it (its frame shown once
    // the keyboard has moved the focus).
    const QImage plain = draw({}).copy(box);
    const QImage current =
        draw(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_KeyboardFocusChange)
            .copy(box);
    EXPECT_TRUE(plain == current) << "something is drawn over the box of the current row";
}

INSTANTIATE_TEST_SUITE_P(Styles, TickBox, ::testing::ValuesIn(testsupport::StyleParams()),
                         [](const auto& param) { return param.param; });

} // namespace
