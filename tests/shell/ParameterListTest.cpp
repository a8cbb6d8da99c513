// The system page's parameter list as drawn: each code reads in full beside its check box.

#include "MainWindowFixture.h"

#include "shell/TparametroFrame.h"

#include <QApplication>
#include <QImage>

namespace {

QImage CodeCell(TParametroListView* lv) {
    QApplication::processEvents();
    const QRect cell = lv->visualRect(lv->model()->index(0, 0));
    return lv->viewport()->grab(cell).toImage().convertToFormat(QImage::Format_RGB32);
}

// The smallest rectangle holding every pixel in which the two pictures differ.
QRect Differences(const QImage& a, const QImage& b) {
    QRect found;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                found |= QRect(x, y, 1, 1);
    return found;
}

// The code's pixels are those that go when its text is emptied, the box's those that change with
// its check mark; the code must lie wholly to the right of the box.
TEST_F(MainWindowFixture, ParameterCodeReadsInFullBesideItsCheckBoxInEveryStyle) {
    CopyCatalogue();
    Open(); // the shared text tables
    for (const QString& style : StyleNames()) {
        for (const bool ticked : {false, true}) {
            for (const int code : {1, 8, 101, 65535}) {
                SCOPED_TRACE(
                    QStringLiteral("%1, %2, code %3")
                        .arg(style, ticked ? QStringLiteral("ticked") : QStringLiteral("unticked"))
                        .arg(code)
                        .toStdString());
                ASSERT_TRUE(SetActiveStyle(style));
                TparametroFrame frame;
                frame.resize(TparametroFrame::kWidth, 400);
                frame.SetParametros({{code, QStringLiteral("Rotação do motor (rpm)")}});
                frame.show();
                TParametroListView* lv = frame.lv;
                if (ticked) {
                    ASSERT_TRUE(lv->ToggleRow(0));
                }
                QTreeWidgetItem* item = lv->topLevelItem(0);
                const QString text = item->text(0);
                const QRect ink = QFontMetrics(item->font(0)).tightBoundingRect(text);

                const QImage full = CodeCell(lv);
                item->setText(0, QString());
                const QImage noCode = CodeCell(lv);
                item->setCheckState(0, ticked ? Qt::Unchecked : Qt::Checked);
                const QImage otherBox = CodeCell(lv);

                const QRect drawnCode = Differences(full, noCode);
                const QRect box = Differences(noCode, otherBox);
                ASSERT_FALSE(drawnCode.isNull());
                ASSERT_FALSE(box.isNull());
                EXPECT_GT(drawnCode.left(), box.right());
                EXPECT_GE(drawnCode.width(), ink.width() - 2);
            }
        }
    }
}

} // namespace
