/*
 * Tests a diagnostic status window, whose lines gain a picture and bold as steps advance, and a
 * frame that holds a system tree, a fault tree and a button. The status tests build each window
 * from one text table loaded in SetUp. Each frame test builds its own frame and calls sInit before
 * sAdd and fInit before fAdd. The button is enabled only after sStatus(true). Layout checks call
 * processEvents before measuring, so that pending resizes and row heights have settled.
 */
#include "data/TextTable.h"
#include "search/Tdiag2Frame.h"
#include "search/TfrmDiagStatus.h"
#include "ui/VisualStyles.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTreeWidget>

namespace {

class SearchStatusTest : public ::testing::Test {
protected:
    // The table holds one tab-separated row; if loading fails, every test in this fixture stops
    // here.
    void SetUp() override { ASSERT_TRUE(texts.LoadFromData("Passo0\tCarregando sistema\t\t\n")); }
    TextTable texts;
};

TEST_F(SearchStatusTest, StepsMarkTheCurrentAndTheFinishedLines) {
    TfrmDiagStatus w(texts);
    w.sStart();
    for (int i = 0; i < 3; ++i)
        w.sStepIp();
    // Lines 0 to 2 ticked, line 3 the arrow in bold, the rest nothing.
    const int pictures[] = {1, 1, 1, 0, -1, -1, -1};
    for (int line = 0; line < 7; ++line) {
        EXPECT_EQ(w.LinePicture(line), pictures[line]) << line;
        EXPECT_EQ(w.LineBold(line), line == 3) << line;
    }
    // A second start leaves only line 0 marked; a step past the last line stays there.
    w.sStart();
    EXPECT_EQ(w.LinePicture(0), 0);
    EXPECT_EQ(w.LinePicture(3), -1);
    for (int i = 0; i < 10; ++i)
        w.sStepIp();
    EXPECT_EQ(w.ProgressLabelIndex, 6);
    EXPECT_EQ(w.LinePicture(6), 0);
    EXPECT_EQ(w.LinePicture(5), 1);
}

TEST_F(SearchStatusTest, CancelTwiceThenShownAgain) {
    TfrmDiagStatus w(texts);
    QSignalSpy spy(&w, &TfrmDiagStatus::CancelRequested);
    // Two clicks emit two CancelRequested signals while Tag stays 1. Showing the window again
    // restores Tag 0 and the "Cancelar" caption.
    w.btnCancela->click();
    w.btnCancela->click();
    EXPECT_EQ(w.Tag, 1);
    EXPECT_EQ(w.btnCancela->text(), QStringLiteral("Cancelando ...."));
    EXPECT_EQ(spy.count(), 2);
    w.show();
    EXPECT_EQ(w.Tag, 0);
    EXPECT_EQ(w.btnCancela->text(), QStringLiteral("Cancelar"));
    EXPECT_FALSE(w.isModal());
}

TEST_F(SearchStatusTest, IndicatorColourFollowsTheStyle) {
    // The active style is global, so it is saved here and restored at the end; otherwise later
    // tests would run under the last style in the list.
    const QString before = ActiveStyleName();
    for (const QString& style : StyleNames()) {
        ASSERT_TRUE(SetActiveStyle(style));
        TfrmDiagStatus w(texts);
        w.show();
        // Only the glossy style gives a white indicator; each other listed style gives black.
        EXPECT_EQ(w.IndicatorColour(),
                  style == QLatin1String(kEstiloGlossy) ? QColor(Qt::white) : QColor(Qt::black))
            << qPrintable(style);
    }
    SetActiveStyle(before);
}

TEST(Diag2FrameTest, SystemTreeAndStatus) {
    Tdiag2Frame f;
    f.sInit(QStringLiteral("Injeção"));
    f.sAdd(QStringLiteral("MX0301050600"));
    ASSERT_EQ(f.TV->topLevelItemCount(), 1);
    QTreeWidgetItem* root = f.TV->topLevelItem(0);
    EXPECT_EQ(root->text(0), QStringLiteral("Injeção"));
    EXPECT_EQ(root->childCount(), 1);
    // The root's UserRole value carries its status: sStatus(false) leaves it pending with the
    // button disabled, while sStatus(true) marks it answered and enables the button.
    EXPECT_EQ(root->data(0, Qt::UserRole).toInt(), Tdiag2Frame::kPending);
    EXPECT_FALSE(f.btn->isEnabled());
    f.sStatus(false);
    EXPECT_EQ(root->data(0, Qt::UserRole).toInt(), Tdiag2Frame::kPending);
    EXPECT_FALSE(f.btn->isEnabled());
    f.sStatus(true);
    EXPECT_EQ(root->data(0, Qt::UserRole).toInt(), Tdiag2Frame::kAnswered);
    EXPECT_TRUE(f.btn->isEnabled());
    EXPECT_EQ(f.lblSistema, QStringLiteral("Injeção"));
    // A new start empties both trees.
    f.fInit(1);
    f.sInit(QStringLiteral("Câmbio"));
    EXPECT_EQ(f.TV->topLevelItem(0)->childCount(), 0);
    EXPECT_EQ(f.TVF->topLevelItemCount(), 0);
}

TEST(Diag2FrameTest, FaultHeaderAndLines) {
    const struct {
        int count;
        const char* header;
    } cases[] = {{0, "FALHAS: Não foram encontradas!"}, {2, "FALHAS: 2 falha(s) encontrada(s)!"}};
    for (const auto& c : cases) {
        Tdiag2Frame f;
        f.sInit(QStringLiteral("x"));
        f.fInit(c.count);
        ASSERT_EQ(f.TVF->topLevelItemCount(), 1);
        EXPECT_EQ(f.TVF->topLevelItem(0)->text(0), QString::fromUtf8(c.header));
    }
    Tdiag2Frame f;
    f.sInit(QStringLiteral("x"));
    f.fInit(1);
    // The fault line joins code and text with " - " under the header item.
    f.fAdd(QStringLiteral("P0301"), QStringLiteral("Falha de ignição"));
    EXPECT_EQ(f.TVF->topLevelItem(0)->child(0)->text(0),
              QStringLiteral("P0301 - Falha de ignição"));
}

TEST(Diag2FrameTest, ButtonPostsItsIndexAndTreeFollowsTheWidth) {
    Tdiag2Frame f;
    // idx is the value that diagClick carries when the button is clicked.
    f.idx = 3;
    f.sInit(QStringLiteral("x"));
    f.sStatus(true);
    QSignalSpy spy(&f, &Tdiag2Frame::diagClick);
    f.btn->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 3);
    f.show();
    // The system tree's width follows the frame: 388 at a width of 1135 and 321 at 1000.
    f.resize(1135, 170);
    EXPECT_EQ(f.TV->width(), 388);
    f.resize(1000, 170);
    EXPECT_EQ(f.TV->width(), 321);
}

// Lines longer than a tree's width wrap onto rows of their own height, in both trees, at the
// panel widths of a 1366 px and of a wider screen, also when the panel narrows after the lines
// came; a panel full of lines scrolls inside its height.
TEST(Diag2FrameTest, LongLinesWrapWithinTheTrees) {
    const QString line = QString::fromUtf8("Atenção, sistema não suportado na busca automática !");
    // The first line under the tree's root shows whole on a row of its own height.
    const auto expectWrapped = [](QTreeWidget* tree, int width) {
        QCoreApplication::processEvents();
        const QTreeWidgetItem* item = tree->topLevelItem(0)->child(0);
        const QRect cell = tree->visualItemRect(item);
        // Some room for the style's text margins.
        const QRect need = tree->fontMetrics().boundingRect(QRect(0, 0, cell.width() - 12, 10000),
                                                            Qt::TextWordWrap, item->text(0));
        EXPECT_GT(need.height(), tree->fontMetrics().height()) << width; // does wrap
        EXPECT_GE(cell.height(), need.height()) << width;
        EXPECT_LE(cell.right(), tree->viewport()->width()) << width;
        EXPECT_EQ(tree->horizontalScrollBar()->maximum(), 0) << width;
    };
    for (const int width : {1316, 1135}) {
        Tdiag2Frame f;
        // The frame starts 2400 wide so the lines first arrive unwrapped; narrowing it afterwards
        // checks that rows wrap again after a resize.
        f.resize(2400, Tdiag2Frame::kDesignHeight);
        f.show();
        f.sInit(QStringLiteral("Injeção"));
        f.sAdd(line);
        f.fInit(1);
        f.fAdd(QStringLiteral("P0301"), line + QLatin1Char(' ') + line);
        QCoreApplication::processEvents();
        f.resize(width, Tdiag2Frame::kDesignHeight);
        expectWrapped(f.TV, width);
        expectWrapped(f.TVF, width);
        // Six more lines exceed the design height; the frame keeps kDesignHeight and the system
        // tree gains a vertical scroll range instead.
        for (int i = 0; i < 6; ++i)
            f.sAdd(line);
        QCoreApplication::processEvents();
        EXPECT_EQ(f.height(), Tdiag2Frame::kDesignHeight);
        EXPECT_GT(f.TV->verticalScrollBar()->maximum(), 0);
        expectWrapped(f.TV, width);
    }
}
} // namespace
