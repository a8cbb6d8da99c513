/*
 * Tests of the chart tile, which plots values against non-decreasing time marks and shows the
 * current, running maximum and minimum, and limit figures beside the chart. Points come in one at
 * a time, through a sampling timer, as whole series, or through FeedTile with vectors taken from a
 * TileSeriesSink. The toolbar, scroll and cursor actions change the axis ranges and emit
 * TileMessage signals, which the tests capture with QSignalSpy. RefreshDisplays must run before
 * the figures are read, because adding points does not update them at once.
 */
#include "recorder/TgraficoFrame.h"
#include "recorder/TileFeed.h"

#include "tests/common/TimersDue.h"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <vector>

namespace {

const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);

// One emitted TileMessage: a message number, the tile's code as wParam and an extra value, such as
// the cursor index, as lParam.
struct Message {
    int message;
    int wParam;
    qint64 lParam;
};

// Each spy entry holds the three signal arguments in order; they are converted so that tests can
// compare fields.
std::vector<Message> Messages(const QSignalSpy& spy) {
    std::vector<Message> out;
    for (const QList<QVariant>& args : spy)
        out.push_back({args[0].toInt(), args[1].toInt(), args[2].toLongLong()});
    return out;
}

// While frozen, AddValue still reports success but no point is stored, and AddValueNow is ignored
// as well.
TEST(ChartTile, FrozenTileTakesNoPointsAndResumesWhenThawed) {
    TgraficoFrame tile;
    tile.AddValue(1, 5.0);
    tile.SetFreeze(true);
    EXPECT_TRUE(tile.AddValue(2, 7.0));
    tile.AddValueNow(8.0);
    EXPECT_EQ(tile.graf01->PointCount(), 1);

    tile.SetFreeze(false);
    tile.AddValue(3, 9.0);
    ASSERT_EQ(tile.graf01->PointCount(), 2);
    EXPECT_EQ(tile.graf01->XAt(1), 3.0);
    EXPECT_EQ(tile.graf01->ValueAt(1), 9.0);
    tile.RefreshDisplays();
    // The running maximum counts only points taken after the thaw, so 7 and 8 never reach it.
    EXPECT_EQ(tile.RunningMax(), 9.0);
}

// SetValue starts the sampling timer, which appends the newest value again on each tick.
TEST(ChartTile, SamplingRepeatsTheNewestValueUntilFrozen) {
    TgraficoFrame tile;
    tile.SetValue(3.5);
    EXPECT_TRUE(tile.tmr->isActive());
    QTRY_VERIFY_WITH_TIMEOUT(tile.graf01->PointCount() >= 2, 10000);
    for (int i = 0; i < tile.graf01->PointCount(); ++i)
        EXPECT_EQ(tile.graf01->ValueAt(i), 3.5);

    tile.SetValue(4.5);
    // A new SetValue replaces the repeated value from the next tick on.
    QTRY_VERIFY_WITH_TIMEOUT(tile.graf01->ValueAt(tile.graf01->PointCount() - 1) == 4.5, 10000);

    tile.SetFreeze(true);
    const int frozenAt = tile.graf01->PointCount();
    // The sampling timer fires while frozen.
    ASSERT_TRUE(testsupport::RunTimersDueWithin(3 * tile.tmr->interval()));
    // The timer keeps running while frozen but its ticks add nothing, so thawing needs no restart.
    EXPECT_EQ(tile.graf01->PointCount(), frozenAt);
    EXPECT_TRUE(tile.tmr->isActive());
}

TEST(ChartTile, TimeIndexesMustNotDecrease) {
    TgraficoFrame tile;
    EXPECT_TRUE(tile.AddValue(10, 1.0));
    EXPECT_TRUE(tile.AddValue(10, 2.0)); // equal times are allowed
    // A time earlier than the last point is refused and returns false.
    EXPECT_FALSE(tile.AddValue(9, 3.0));
    EXPECT_EQ(tile.graf01->PointCount(), 2);
    tile.RefreshDisplays();
    EXPECT_EQ(tile.RunningMax(), 2.0) << "a refused point must not count";
}

// NaN and infinity are dropped silently, so the tile still reports no points.
TEST(ChartTile, ValuesThatAreNotFiniteAreLeftOut) {
    TgraficoFrame tile;
    tile.AddValue(1, std::numeric_limits<double>::quiet_NaN());
    tile.AddValue(2, std::numeric_limits<double>::infinity());
    EXPECT_EQ(tile.graf01->PointCount(), 0);
    EXPECT_FALSE(tile.HasPoints());
}

// A time mark above the 32-bit range must reach the X axis as its exact double value.
TEST(ChartTile, LargeTimeMarksArePlotted) {
    TgraficoFrame tile;
    const std::uint64_t big = 5'000'000'000ULL;
    tile.AddValue(big, 1.0);
    EXPECT_EQ(tile.graf01->XAt(0), 5e9);
}

// Each case pairs a format byte with the decimals it gives every display; an expected 4 means the
// byte left the starting precision unchanged.
TEST(ChartTile, FormatByteSetsThePrecisionOfAllDisplays) {
    struct Case {
        std::uint8_t format;
        int decimals;
        QString text;
    };
    // Start precision 4 so that "left as it was" is visible.
    const Case cases[] = {
        {0x23, 3, "12.346"},  {0x11, 1, "12.3"},    {0x55, 5, "12.34567"}, {0x81, 0, "12"},
        {0x89, 0, "12"},      {0x60, 4, "12.3457"}, {0x10, 4, "12.3457"},  {0x56, 4, "12.3457"},
        {0x8A, 4, "12.3457"}, {0x8F, 4, "12.3457"}, {0x80, 4, "12.3457"},
    };
    for (const Case& c : cases) {
        TgraficoFrame tile;
        tile.SetPrecisao(4);
        // Setting the maximum makes the upper limit figure show the same number, so both texts can
        // be checked against one value.
        tile.SetMax(12.345671);
        tile.AddValue(0, 12.345671);
        tile.SetFormato(c.format);
        tile.RefreshDisplays();
        SCOPED_TRACE(c.format);
        for (ValueDisplay* d : {tile.andMaxGraf01, tile.andAtualGraf01, tile.andMinGraf01,
                                tile.vGraf01Sup, tile.vGraf01Inf})
            EXPECT_EQ(d->Precision(), c.decimals);
        // 12.345671 rounded to 3 decimals gives "12.346".
        EXPECT_EQ(tile.andAtualGraf01->text(), c.text);
        EXPECT_EQ(tile.vGraf01Sup->text(), c.text);
        EXPECT_EQ(tile.Precisao(), 4) << "SetFormato does not store a Precisao";
    }
}

// The figures beside the chart show the user's decimal separator, as its axis labels do.
TEST(ChartTile, FiguresAndAxisLabelsShareTheUsersDecimalSeparator) {
    // Restores the previous default locale in its destructor, so a failing assertion cannot leave
    // Brazilian Portuguese in place for later tests.
    struct DefaultLocale {
        const QLocale saved;
        explicit DefaultLocale(const QLocale& l) { QLocale::setDefault(l); }
        ~DefaultLocale() { QLocale::setDefault(saved); }
    } brazil(QLocale(QLocale::Portuguese, QLocale::Brazil));
    TgraficoFrame tile;
    tile.SetPrecisao(1);
    tile.SetMin(2.5);
    tile.SetMax(4.5);
    tile.AddValue(0, 3.5);
    tile.RefreshDisplays();
    const struct {
        ValueDisplay* display;
        const char* text;
    } figures[] = {{tile.andAtualGraf01, "3,5"},
                   {tile.andMaxGraf01, "3,5"},
                   {tile.andMinGraf01, "3,5"},
                   {tile.vGraf01Sup, "4,5"},
                   {tile.vGraf01Inf, "2,5"}};
    for (const auto& f : figures)
        EXPECT_EQ(f.display->text(), QString::fromLatin1(f.text));

    // The tile needs a size and an immediate replot before the axes have tick labels to check.
    tile.resize(932, 316);
    tile.graf01->replot(QCustomPlot::rpImmediateRefresh);
    for (QCPAxis* axis : {tile.graf01->xAxis, tile.graf01->yAxis}) {
        const QVector<QString> labels = axis->tickVectorLabels();
        ASSERT_FALSE(labels.isEmpty());
        for (const QString& label : labels)
            EXPECT_TRUE(label.contains(QLatin1Char(','))) << label.toStdString();
    }
}

// A value inside the band of 10 to 50 is lime and one outside is red; the maximum and minimum
// figures take the colour of their own running value.
TEST(ChartTile, RunningValuesAndColoursAgainstTheLimits) {
    struct Step {
        double value;
        double max, min;
        QColor current, maxColour, minColour;
    };
    TgraficoFrame tile;
    tile.SetMin(10);
    tile.SetMax(50);
    tile.RefreshDisplays();
    // Before any point there is no running value, so those figures are blank while the limit
    // figures already show 50 and 10.
    EXPECT_EQ(tile.andMaxGraf01->text(), "") << "no running value before the first point";
    EXPECT_EQ(tile.andMinGraf01->text(), "");
    EXPECT_EQ(tile.vGraf01Sup->Number(), 50);
    EXPECT_EQ(tile.vGraf01Inf->Number(), 10);

    // Step three: 5 is below 10, so the current value and the new minimum turn red, and the
    // maximum of 60 stays red.
    const Step steps[] = {
        {30, 30, 30, kLime, kLime, kLime},
        {60, 60, 30, kRed, kRed, kLime},
        {5, 60, 5, kRed, kRed, kRed},
        {20, 60, 5, kLime, kRed, kRed},
    };
    double x = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(s.value);
        tile.AddValue(static_cast<std::uint64_t>(x++), s.value);
        tile.RefreshDisplays();
        EXPECT_EQ(tile.andAtualGraf01->Number(), s.value);
        EXPECT_EQ(tile.andMaxGraf01->Number(), s.max);
        EXPECT_EQ(tile.andMinGraf01->Number(), s.min);
        EXPECT_EQ(tile.andAtualGraf01->FigureColour(), s.current);
        EXPECT_EQ(tile.andMaxGraf01->FigureColour(), s.maxColour);
        EXPECT_EQ(tile.andMinGraf01->FigureColour(), s.minColour);
    }
}

// Running values come only from the points themselves; the limits affect colours and ranges, not
// these numbers.
TEST(ChartTile, RunningValuesFollowTheirOwnPointsWhateverTheLimits) {
    struct Case {
        const char* name;
        std::vector<double> values;
        double max, min;
    };
    const Case cases[] = {
        // One point above the upper limit is both the maximum and the minimum.
        {"single point above the band", {70}, 70, 70},
        {"single point below the band", {2}, 2, 2},
        {"rising", {1, 2, 3}, 3, 1},
        {"falling", {3, 2, 1}, 3, 1},
        {"negative", {-5, -1, -9}, -1, -9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgraficoFrame tile;
        tile.SetMin(10);
        tile.SetMax(50);
        std::uint64_t t = 0;
        for (double v : c.values)
            tile.AddValue(t++, v);
        tile.RefreshDisplays();
        EXPECT_EQ(tile.RunningMax(), c.max);
        EXPECT_EQ(tile.RunningMin(), c.min);
        EXPECT_EQ(tile.andMaxGraf01->Number(), c.max);
        EXPECT_EQ(tile.andMinGraf01->Number(), c.min);
    }
}

// With no limit set, Faixa is false, the colours stay at their defaults of lime and yellow, and
// the limit channels hold no points.
TEST(ChartTile, WithoutLimitsTheDisplaysKeepTheirColoursAndNoLimitLinesAreDrawn) {
    TgraficoFrame tile;
    tile.AddValue(0, 1000);
    tile.AddValue(1, -1000);
    tile.RefreshDisplays();
    EXPECT_FALSE(tile.Faixa());
    EXPECT_EQ(tile.andAtualGraf01->FigureColour(), kLime);
    EXPECT_EQ(tile.andMaxGraf01->FigureColour(), kYellow);
    EXPECT_EQ(tile.andMinGraf01->FigureColour(), kYellow);
    EXPECT_TRUE(tile.graf01->graph(StripChart::kUpperChannel)->data()->isEmpty());
    EXPECT_TRUE(tile.graf01->graph(StripChart::kLowerChannel)->data()->isEmpty());
}

// Each limit line runs at its limit value from the first point's time to the last one's.
TEST(ChartTile, LimitLinesSpanThePointsAtTheLimitValues) {
    TgraficoFrame tile;
    tile.SetMin(-20);
    tile.SetMax(30);
    for (std::uint64_t t = 0; t < 1000; ++t)
        tile.AddValue(t, 1.0);
    for (int ch : {StripChart::kUpperChannel, StripChart::kLowerChannel}) {
        const auto line = tile.graf01->graph(ch)->data();
        ASSERT_GE(line->size(), 2);
        EXPECT_EQ(line->constBegin()->key, 0.0);
        EXPECT_EQ((line->constEnd() - 1)->key, 999.0);
        for (auto it = line->constBegin(); it != line->constEnd(); ++it)
            EXPECT_EQ(it->value, ch == StripChart::kUpperChannel ? 30.0 : -20.0);
    }
    // A new limit starts a new level from the next point on.
    tile.SetMax(40);
    tile.AddValue(1000, 1.0);
    const auto upper = tile.graf01->graph(StripChart::kUpperChannel)->data();
    EXPECT_EQ((upper->constEnd() - 1)->key, 1000.0);
    EXPECT_EQ((upper->constEnd() - 1)->value, 40.0);
    EXPECT_EQ((upper->constEnd() - 2)->value, 30.0);
}

// The cases fit a margin of a tenth of the band's span, at least 0.1: 10 to 50 gives 4 either
// side, 2 to 2.5 gives 0.1, and an upper limit alone is treated as a band of zero span.
TEST(ChartTile, LimitsSetTheYRangeWithRoomAroundThem) {
    struct Case {
        const char* name;
        bool setMin;
        double min;
        bool setMax;
        double max;
        double lower, upper;
    };
    const Case cases[] = {
        {"positive band", true, 10, true, 50, 6, 54},
        {"zero limits", true, 0, true, 0, -0.1, 0.1},
        {"negative lower limit", true, -20, true, 30, -25, 35},
        {"negative band", true, -20, true, -5, -21.5, -3.5},
        {"narrow band keeps a minimum span", true, 2, true, 2.5, 1.9, 2.6},
        {"limits given the wrong way round", true, 50, true, 10, 6, 54},
        {"upper limit alone", false, 0, true, 100, 99.9, 100.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgraficoFrame tile;
        if (c.setMin)
            tile.SetMin(c.min);
        if (c.setMax)
            tile.SetMax(c.max);
        // Setting only one limit is enough to turn the band on.
        EXPECT_TRUE(tile.Faixa());
        EXPECT_NEAR(tile.graf01->YAxisMin(), c.lower, 1e-9);
        EXPECT_NEAR(tile.graf01->YAxisMax(), c.upper, 1e-9);
        EXPECT_LT(tile.graf01->YAxisMin(), tile.graf01->YAxisMax());
    }
}

// In plot mode the X window stays 10 wide and ends at the newest point: at time 25 it covers 15 to
// 25.
TEST(ChartTile, PlotModeFollowsTheNewestPointAndGrowsTheYRange) {
    TgraficoFrame tile;
    tile.SetMin(0);
    tile.SetMax(10);
    for (std::uint64_t t = 0; t <= 25; ++t)
        tile.AddValue(t, 5);
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMax(), 25);
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMin(), 15);

    tile.AddValue(26, 100);
    // A value of 100, far above the upper limit, widens the Y range to include it.
    EXPECT_GE(tile.graf01->YAxisMax(), 100);

    tile.graf01->SetToolBarMode(StripChart::Mode::Cursor);
    tile.AddValue(40, 5);
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMax(), 26) << "cursor mode leaves the X axis alone";
}

// X range [0, 10], points 0..10 with values 1 to 5 (running maximum 5, minimum 1), Y range
// [0, 10].
void FillControlsTile(TgraficoFrame& tile) {
    tile.SetCodigo(77);
    tile.SetHandle(2);
    for (std::uint64_t t = 0; t <= 10; ++t)
        tile.AddValue(t, 1 + static_cast<double>(t % 5));
    tile.graf01->SetYAxisRange(0, 10);
}

// Fixture that gives each test a tile already filled by FillControlsTile.
class ChartControls : public ::testing::Test {
protected:
    void SetUp() override { FillControlsTile(tile); }
    TgraficoFrame tile;
};

// X actions move the view by a tenth of the 10-wide span and send messages 600 to 603; the Y
// actions change only the Y range and send nothing.
TEST(ChartTile, ZoomAndScrollArithmetic) {
    struct Case {
        const char* name;
        void (*act)(TgraficoFrame&);
        double xMin, xMax, yMin, yMax;
        int message; // 0: none
    };
    const Case cases[] = {
        {"X zoom in", [](TgraficoFrame& t) { t.SpeedButton9Click(); }, 1, 9, 0, 10, 600},
        {"X zoom out", [](TgraficoFrame& t) { t.SpeedButton13Click(); }, -1.6665, 11.6665, 0, 10,
         601},
        {"scroll left", [](TgraficoFrame& t) { t.updHorGraf01Click(TgraficoFrame::Arrow::Left); },
         -1, 9, 0, 10, 602},
        {"scroll right", [](TgraficoFrame& t) { t.updHorGraf01Click(TgraficoFrame::Arrow::Right); },
         1, 11, 0, 10, 603},
        {"Y zoom out", [](TgraficoFrame& t) { t.SpeedButton1Click(); }, 0, 10, -1.6665, 11.6665, 0},
        {"Y zoom in", [](TgraficoFrame& t) { t.SpeedButton2Click(); }, 0, 10, 1, 9, 0},
        // Running maximum 5: 5 * 1.2 = 6 is below the Y maximum of 10.
        {"scroll up refused", [](TgraficoFrame& t) { t.UpDown1Click(TgraficoFrame::Arrow::Up); }, 0,
         10, 0, 10, 0},
        // Running minimum 1: 1 * 0.8 = 0.8 is above the Y minimum of 0.
        {"scroll down refused",
         [](TgraficoFrame& t) { t.UpDown1Click(TgraficoFrame::Arrow::Down); }, 0, 10, 0, 10, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgraficoFrame t;
        FillControlsTile(t);
        // The spy is created after filling, so only messages caused by the action are counted.
        QSignalSpy spy(&t, &TgraficoFrame::TileMessage);
        c.act(t);
        EXPECT_NEAR(t.graf01->XAxisMin(), c.xMin, 1e-9);
        EXPECT_NEAR(t.graf01->XAxisMax(), c.xMax, 1e-9);
        EXPECT_NEAR(t.graf01->YAxisMin(), c.yMin, 1e-9);
        EXPECT_NEAR(t.graf01->YAxisMax(), c.yMax, 1e-9);
        const auto sent = Messages(spy);
        if (c.message == 0) {
            EXPECT_TRUE(sent.empty());
        } else {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].message, c.message);
            EXPECT_EQ(sent[0].wParam, 77);
            EXPECT_EQ(sent[0].lParam, 0);
        }
    }
}

// Scrolling left is refused once the X minimum is below zero; each scroll that moves the view
// sends one message.
TEST_F(ChartControls, LeftScrollingStopsOnceTheXMinimumIsBelowZero) {
    QSignalSpy spy(&tile, &TgraficoFrame::TileMessage);
    tile.updHorGraf01Click(TgraficoFrame::Arrow::Left); // 0 -> -1
    tile.updHorGraf01Click(TgraficoFrame::Arrow::Left); // refused
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMin(), -1);
    EXPECT_EQ(spy.count(), 1);

    for (int i = 0; i < 3; ++i)
        tile.updHorGraf01Click(TgraficoFrame::Arrow::Right);
    // Three scrolls right from -1 move the minimum to 2, giving four messages in all with the
    // first left scroll.
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMin(), 2);
    EXPECT_EQ(spy.count(), 4);
}

TEST_F(ChartControls, YScrollIsAllowedNearTheRunningValues) {
    struct Case {
        const char* name;
        double yMin, yMax;
        TgraficoFrame::Arrow arrow;
        double expectMin, expectMax;
    };
    // Running maximum 5, minimum 1.
    const Case cases[] = {
        {"up when 1.2 x max reaches the top", 0, 6, TgraficoFrame::Arrow::Up, 0.6, 6.6},
        {"up refused below", 0, 6.5, TgraficoFrame::Arrow::Up, 0, 6.5},
        {"down when 0.8 x min reaches the bottom", 0.8, 10, TgraficoFrame::Arrow::Down, -0.12,
         9.08},
        {"down refused above", 0.5, 10, TgraficoFrame::Arrow::Down, 0.5, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same tile is reused, so each case sets its own Y range first.
        tile.graf01->SetYAxisRange(c.yMin, c.yMax);
        QSignalSpy spy(&tile, &TgraficoFrame::TileMessage);
        tile.UpDown1Click(c.arrow);
        EXPECT_NEAR(tile.graf01->YAxisMin(), c.expectMin, 1e-9);
        EXPECT_NEAR(tile.graf01->YAxisMax(), c.expectMax, 1e-9);
        EXPECT_EQ(spy.count(), 0);
    }
}

TEST(ChartTile, YScrollRulesHoldForNegativeValues) {
    TgraficoFrame tile;
    tile.AddValue(0, -10);
    tile.AddValue(1, -20);
    // Maximum -10 reaches -8 with a fifth of its size: the top at -9 is within reach.
    tile.graf01->SetYAxisRange(-30, -9);
    tile.UpDown1Click(TgraficoFrame::Arrow::Up);
    // The span of 21 moves the top by 2.1, from -9 to -6.9.
    EXPECT_NEAR(tile.graf01->YAxisMax(), -6.9, 1e-9);
    // Minimum -20 reaches -24: a bottom at -25 is out of reach.
    tile.graf01->SetYAxisRange(-25, 0);
    tile.UpDown1Click(TgraficoFrame::Arrow::Down);
    EXPECT_DOUBLE_EQ(tile.graf01->YAxisMin(), -25);
}

// A host handle of 0 or 1 turns messages off, while the actions still change the view.
TEST(ChartTile, MessagesGoOnlyToAHostWithAHandleAboveOne) {
    struct Case {
        quintptr handle;
        bool posts;
    };
    const Case cases[] = {{0, false}, {1, false}, {2, true}, {0x7fff1234, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.handle);
        TgraficoFrame tile;
        tile.SetCodigo(42);
        tile.SetHandle(c.handle);
        tile.AddValue(0, 1);
        tile.AddValue(1, 2);
        // Cursor mode leaves the X axis alone when points come in, so the zoom and scroll steps
        // start from a known view.
        tile.graf01->SetToolBarMode(StripChart::Mode::Cursor);
        QSignalSpy spy(&tile, &TgraficoFrame::TileMessage);
        tile.SpeedButton9Click();
        tile.updHorGraf01Click(TgraficoFrame::Arrow::Left);
        tile.SpeedButton13Click();
        tile.updHorGraf01Click(TgraficoFrame::Arrow::Right);
        tile.graf01->SetCursorIndex(1);
        const auto sent = Messages(spy);
        if (!c.posts) {
            EXPECT_TRUE(sent.empty());
            continue;
        }
        ASSERT_EQ(sent.size(), 5u);
        // X zoom in, scroll left, X zoom out, scroll right, then the cursor message 604, whose
        // lParam is the new index.
        const int expected[] = {600, 602, 601, 603, 604};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(sent[i].message, expected[i]);
            EXPECT_EQ(sent[i].wParam, 42);
        }
        EXPECT_EQ(sent[4].lParam, 1);
    }
}

TEST(ChartTile, CursorMovesWithinThePointsAndShowsTheValueThere) {
    TgraficoFrame tile;
    tile.SetHandle(2);
    tile.SetCodigo(7);
    const double values[] = {10, 20, 30, 40};
    for (std::uint64_t t = 0; t < 4; ++t)
        tile.AddValue(t * 100, values[t]);
    tile.RefreshDisplays();
    tile.graf01->SetToolBarMode(StripChart::Mode::Cursor);

    struct Step {
        int set;
        int index;   // index afterwards
        bool raised; // a cursor message
    };
    // Indices outside the points are clamped to 0 or 3, and setting the index it already has sends
    // no message.
    const Step steps[] = {
        {2, 2, true}, {2, 2, false}, {-5, 0, true}, {99, 3, true}, {3, 3, false}, {1, 1, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.set);
        QSignalSpy spy(&tile, &TgraficoFrame::TileMessage);
        tile.graf01->SetCursorIndex(s.set);
        EXPECT_EQ(tile.graf01->CursorIndex(), s.index);
        EXPECT_EQ(tile.andAtualGraf01->Number(), values[s.index]);
        const auto sent = Messages(spy);
        ASSERT_EQ(sent.size(), s.raised ? 1u : 0u);
        if (s.raised) {
            EXPECT_EQ(sent[0].message, 604);
            EXPECT_EQ(sent[0].wParam, 7);
            EXPECT_EQ(sent[0].lParam, s.index);
        }
    }
    // A refresh still pending from loading must not overwrite the value under the cursor.
    tile.AddValue(400, 50);
    tile.graf01->SetCursorIndex(0);
    // Points added here can queue a display refresh; running the event loop lets it fire after the
    // cursor moved.
    QCoreApplication::processEvents();
    EXPECT_EQ(tile.andAtualGraf01->Number(), 10);
}

// With no points the index stays at 0 and no message is sent.
TEST(ChartTile, CursorWithoutPointsDoesNothing) {
    TgraficoFrame tile;
    tile.SetHandle(2);
    QSignalSpy spy(&tile, &TgraficoFrame::TileMessage);
    tile.graf01->SetCursorIndex(3);
    EXPECT_EQ(spy.count(), 0);
    EXPECT_EQ(tile.graf01->CursorIndex(), 0);
}

TEST(ChartTile, ClickInCursorModeMovesTheCursorToTheNearestPoint) {
    TgraficoFrame tile;
    // The tile must be shown and replotted before coordToPixel maps axis values to the pixels the
    // click uses.
    tile.resize(932, 316);
    tile.show();
    for (std::uint64_t t = 0; t <= 10; ++t)
        tile.AddValue(t, static_cast<double>(t));
    tile.graf01->SetToolBarMode(StripChart::Mode::Cursor);
    tile.graf01->replot();
    const int px = static_cast<int>(tile.graf01->xAxis->coordToPixel(6.8));
    const int py = tile.graf01->axisRect()->center().y();
    QTest::mouseClick(tile.graf01, Qt::LeftButton, {}, QPoint(px, py));
    // A click at x = 6.8 selects the nearest point, at 7.
    EXPECT_EQ(tile.graf01->CursorIndex(), 7);
}

TEST(ChartTile, CaptionsFollowTheLanguage) {
    TgraficoFrame tile;
    // Collects the caption labels only; the value displays are labels as well and are skipped.
    auto captions = [&] {
        QStringList out;
        for (QLabel* l : tile.findChildren<QLabel*>())
            if (!qobject_cast<ValueDisplay*>(l))
                out << l->text();
        return out;
    };
    EXPECT_TRUE(captions().contains("Limite Inferior"));
    tile.SetLanguage(3);
    EXPECT_TRUE(captions().contains("Lower limit"));
    EXPECT_TRUE(captions().contains("Actual Value"));
    tile.SetLanguage(2);
    EXPECT_TRUE(captions().contains("Valor Máximo"));
}

} // namespace

namespace {

// FeedTile takes the format byte from the first series only and refuses a series whose first time
// is earlier than the tile's last point.
TEST(TileFeed, AddsTheSeriesAndTakesItsPrecisionOnce) {
    TgraficoFrame tile;
    RecordedSeries s;
    s.x = {0, 10, 10, 20};
    s.y = {1.25, 2.5, 3.75, 5};
    s.isFormated = true;
    s.formato = 0x23;
    EXPECT_TRUE(FeedTile(tile, s));
    EXPECT_EQ(tile.graf01->PointCount(), 4);
    EXPECT_TRUE(tile.isFormated());
    EXPECT_EQ(tile.andAtualGraf01->Precision(), 3);

    s.formato = 0x81;
    s.x = {5};
    s.y = {9};
    EXPECT_FALSE(FeedTile(tile, s)) << "a time before the tile's last point";
    EXPECT_EQ(tile.graf01->PointCount(), 4);
    EXPECT_EQ(tile.andAtualGraf01->Precision(), 3) << "precision taken from the first series only";
}

// Reserve prepares a per-channel vector, Add appends a point, and Take hands the vector over once,
// after which that channel is empty.
TEST(TileFeed, PointsTakenBySinkReachTheTileWithoutACopy) {
    TileSeriesSink sink;
    sink.Reserve(0, 3);
    sink.Reserve(1, 2);
    for (std::uint64_t t = 0; t < 3; ++t)
        sink.Add(0, t * 10, 1.5 * static_cast<double>(t));
    sink.Add(1, 7, 3);
    RecordedSeries s;
    s.isFormated = true;
    s.formato = 0x81;

    QVector<QCPGraphData> points = sink.Take(0);
    // The buffer's address is kept so the test can check the tile holds this same storage and not
    // a copy.
    const QCPGraphData* storage = points.constData();
    TgraficoFrame tile;
    EXPECT_TRUE(FeedTile(tile, s, std::move(points)));
    const auto held = tile.graf01->graph(StripChart::kValueChannel)->data();
    ASSERT_EQ(held->size(), 3);
    EXPECT_EQ(&*held->constBegin(), storage) << "the tile keeps the sink's vector itself";
    EXPECT_EQ(tile.graf01->XAt(2), 20.0);
    EXPECT_EQ(tile.graf01->ValueAt(2), 3.0);
    EXPECT_EQ(tile.andAtualGraf01->Precision(), 0);
    EXPECT_TRUE(sink.Take(0).isEmpty()) << "handed over once";
    EXPECT_EQ(sink.Take(1).size(), 1);
    // Taking an index that was never reserved gives an empty vector.
    EXPECT_TRUE(sink.Take(5).isEmpty());
}

} // namespace

namespace {

// Copies one channel's points as key and value pairs so two tiles can be compared with one
// equality check.
std::vector<std::pair<double, double>> ChannelPoints(TgraficoFrame& tile, int channel) {
    std::vector<std::pair<double, double>> out;
    const auto data = tile.graf01->graph(channel)->data();
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        out.emplace_back(it->key, it->value);
    return out;
}

// AddValues must leave a tile in the same state as calling AddValue for each point, including a
// refusal partway through.
TEST(ChartTile, AddingASeriesAtOnceEqualsAddingItPointByPoint) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint64_t, double>> before; // added one by one first
        std::vector<std::uint64_t> times;
        std::vector<double> values;
        bool limits;
        bool frozen;
    };
    const Case cases[] = {
        {"with limits", {}, {0, 1, 2, 3}, {30, 60, 5, 20}, true, false},
        {"without limits", {}, {0, 1, 2}, {-1, 7, 3}, false, false},
        {"values that are not finite", {}, {0, 1, 2, 3}, {1, nan, HUGE_VAL, 2}, true, false},
        {"equal times", {}, {4, 4, 4, 9}, {1, 2, 3, 4}, true, false},
        {"a time going back stops the series", {}, {1, 5, 3, 7}, {1, 2, 3, 4}, true, false},
        {"onto points at the same time", {{5, 1}, {5, 2}}, {5, 5}, {3, 4}, true, false},
        {"before the tile's last point", {{9, 1}}, {8, 10}, {3, 4}, true, false},
        {"frozen", {}, {0, 1}, {1, 2}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgraficoFrame one, all;
        bool oneOk = true;
        // Both tiles get the same limits, earlier points and freeze state before the series
        // arrives.
        for (TgraficoFrame* t : {&one, &all}) {
            if (c.limits) {
                t->SetMin(10);
                t->SetMax(50);
            }
            for (auto [time, v] : c.before)
                t->AddValue(time, v);
            t->SetFreeze(c.frozen);
        }
        // The loop stops at the first refused point, as AddValues is expected to stop.
        for (std::size_t i = 0; i < c.times.size() && oneOk; ++i)
            oneOk = one.AddValue(c.times[i], c.values[i]);
        const bool allOk = all.AddValues(c.times, c.values);
        EXPECT_EQ(allOk, oneOk);
        one.RefreshDisplays();
        all.RefreshDisplays();
        for (int ch :
             {StripChart::kValueChannel, StripChart::kUpperChannel, StripChart::kLowerChannel}) {
            // The limit lines may keep fewer points of a level; they must span the same keys.
            auto a = ChannelPoints(one, ch), b = ChannelPoints(all, ch);
            // The value channel must match point for point; the limit lines only need the same
            // first and last points.
            if (ch == StripChart::kValueChannel) {
                EXPECT_EQ(b, a);
            } else if (!a.empty()) {
                ASSERT_FALSE(b.empty());
                EXPECT_EQ(b.front(), a.front());
                EXPECT_EQ(b.back(), a.back());
            }
        }
        EXPECT_EQ(all.HasPoints(), one.HasPoints());
        EXPECT_EQ(all.RunningMax(), one.RunningMax());
        EXPECT_EQ(all.RunningMin(), one.RunningMin());
        EXPECT_EQ(all.andAtualGraf01->text(), one.andAtualGraf01->text());
        EXPECT_EQ(all.andAtualGraf01->FigureColour(), one.andAtualGraf01->FigureColour());
        EXPECT_EQ(all.andMaxGraf01->FigureColour(), one.andMaxGraf01->FigureColour());
        EXPECT_EQ(all.andMinGraf01->FigureColour(), one.andMinGraf01->FigureColour());
    }
}

} // namespace
