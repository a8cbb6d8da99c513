/*
 * Tests the unified live chart, which draws several channels on one StripChart. AddValue gives a
 * channel its value, and each sample tick (SampleNow, called by the tests themselves after
 * stopping the timer) rounds the held values half to even and adds one time point for all
 * channels. Separate tests cover rounding, gaps from silent or non-finite channels, per-channel
 * cursor readings, freezing, restarting, and the zoom and scroll buttons. Unified sets up the
 * channels with their decimals and finds the latest plotted time across channels.
 */
#include "live/TgraficoFrameUnificado.h"

#include "recorder/EnvelopeGraph.h"
#include "recorder/StripChart.h"
#include "recorder/ValueDisplay.h"

#include <gtest/gtest.h>

#include <QLabel>

#include <cmath>
#include <limits>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// A unified chart with n channels of the given decimals, its sampling left to the test.
struct Unified {
    TgraficoFrameUnificado chart;
    // Each channel gets the label "n - P", counted from 1, plus blue, width 2 and its decimals.
    // SetTotalCanais then puts that many channels in use.
    explicit Unified(std::initializer_list<int> decimals) {
        int c = 0;
        for (int d : decimals) {
            chart.SetupChannel(c, QStringLiteral("%1 - P").arg(c + 1), QColor(Qt::blue), 2, d);
            ++c;
        }
        chart.SetTotalCanais(c);
    }
    // The value of a channel at the latest time point.
    double Latest(int c) const { return chart.graf01->ReadingAt(c, LatestX()); }
    // The largest last key over all value channels, or -inf when none has points. A single
    // channel's last point can lie earlier, as channel 0's does in the cursor test, where it has
    // fewer points than samples.
    double LatestX() const {
        double latest = -kInf;
        for (int c = 0; c < chart.graf01->ValueChannelCount(); ++c) {
            const auto data = chart.graf01->ValueGraph(c)->data();
            if (!data->isEmpty())
                latest = std::max(latest, (data->constEnd() - 1)->key);
        }
        return latest;
    }
    void Add(int c, double v) {
        chart.AddValue(c, v);
        chart.tmr->stop(); // ticks are the test's own
    }
};

// Halves go to the even digit: 0.5 becomes 0, 1.5 and 2.5 become 2, -2.5 becomes -2, and 12.25 at
// one decimal becomes 12.2. Values beyond the exact range come back unchanged, and negative
// decimals count as 0. Non-finite values give NaN, which is plotted as a gap.
TEST(UnifiedChart, RoundingIsHalfToEvenAndNeverFails) {
    struct Case {
        double value;
        int decimals;
        double expected; // not a number: a gap
    };
    const Case cases[] = {
        {12.25, 1, 12.2},  {12.345, 1, 12.3},
        {7.6, 0, 8},       {0.5, 0, 0},
        {1.5, 0, 2},       {2.5, 0, 2},
        {-2.5, 0, -2},     {-0.125, 2, -0.12},
        {1e-20, 3, 0},     {1.5, 15, 1.5},
        {0.25, 15, 0.25},  {123456.789, 15, 123456.789}, // beyond the exact range: the value itself
        {1e300, 2, 1e300}, {-1e300, 15, -1e300},
        {3.7, -4, 4}, // decimals below 0 read as 0
        {kNaN, 2, kNaN},   {kInf, 0, kNaN},
        {-kInf, 15, kNaN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " at " << c.decimals);
        const double r = TgraficoFrameUnificado::RoundHalfEven(c.value, c.decimals);
        if (std::isnan(c.expected))
            EXPECT_TRUE(std::isnan(r));
        else
            EXPECT_DOUBLE_EQ(r, c.expected);
    }
}

// Each channel is rounded to its own decimals, 12.345 to 12.3 and 7.6 to 8. The readouts show
// those figures. Only the two channels in use have visible shapes.
TEST(UnifiedChart, OneTimePointCarriesEveryChannelRounded) {
    Unified u({1, 0});
    u.Add(0, 12.345);
    u.Add(1, 7.6);
    u.chart.SampleNow();
    EXPECT_EQ(u.Latest(0), 12.3);
    EXPECT_EQ(u.Latest(1), 8);
    EXPECT_EQ(u.chart.V[0]->text(), "12.3");
    EXPECT_EQ(u.chart.V[1]->text(), "8");
    EXPECT_EQ(u.chart.lblV[1]->text(), "2 - P");
    EXPECT_FALSE(u.chart.Shape[1]->isHidden());
    EXPECT_TRUE(u.chart.Shape[2]->isHidden());
}

// A channel with no value yet gets no point rather than 0. NaN gives a gap and a blank readout,
// and neither case pulls the Y range: the minimum stays at or above 0 and the maximum finite. A
// later value plots again.
TEST(UnifiedChart, ASilentChannelAndAValueThatIsNotFiniteLeaveGaps) {
    Unified u({0, 0, 0});
    u.Add(0, 1);
    u.Add(2, 3);
    for (int i = 0; i < 3; ++i)
        u.chart.SampleNow();
    EXPECT_EQ(u.chart.graf01->ChannelPointCount(1), 0) << "no 0 plotted before a first value";
    EXPECT_EQ(u.chart.V[1]->text(), "");
    EXPECT_EQ(u.Latest(0), 1);

    u.Add(1, 5);
    u.Add(0, kNaN);
    u.chart.SampleNow();
    EXPECT_EQ(u.Latest(1), 5);
    EXPECT_TRUE(std::isnan(u.Latest(0)));
    EXPECT_EQ(u.chart.V[0]->text(), "");
    EXPECT_GE(u.chart.graf01->YAxisMin(), 0) << "a gap does not reach the Y range";
    EXPECT_TRUE(std::isfinite(u.chart.graf01->YAxisMax()));

    u.Add(0, 2);
    u.chart.SampleNow();
    EXPECT_EQ(u.Latest(0), 2);
}

// Channel 0 holds one value per half, so it keeps fewer points. Placing the cursor at each of
// channel 1's times must still read channel 0's value for that time. Channel 2 is beyond the
// channels in use, so its readout keeps the 42 set by hand.
TEST(UnifiedChart, TheCursorReadsEachChannelByTime) {
    Unified u({0, 0, 0});
    u.chart.SetTotalCanais(2); // channel 2 is set up but not in use
    u.chart.V[2]->SetNumber(42);
    constexpr int kSamples = 40;
    for (int k = 0; k < kSamples; ++k) {
        u.Add(0, k < kSamples / 2 ? 5 : 9); // two runs: few points
        u.Add(1, k);                        // a point per sample
        u.chart.SampleNow();
    }
    ASSERT_EQ(u.chart.graf01->ChannelPointCount(1), kSamples);
    EXPECT_LT(u.chart.graf01->ChannelPointCount(0), kSamples);

    u.chart.SetCursorMode(true);
    EXPECT_EQ(u.chart.graf01->ToolBarMode(), StripChart::Mode::Cursor);
    EXPECT_FALSE(u.chart.PnlGValores->isHidden());
    const auto times = u.chart.graf01->ValueGraph(1)->data();
    for (int k : {0, 7, kSamples / 2 - 1, kSamples / 2, kSamples - 1}) {
        SCOPED_TRACE(k);
        u.chart.graf01->SetCursorX(times->at(k)->key);
        EXPECT_EQ(u.chart.V[0]->Number(), k < kSamples / 2 ? 5 : 9);
        EXPECT_EQ(u.chart.V[1]->Number(), k);
        EXPECT_EQ(u.chart.V[2]->Number(), 42) << "only channels in use are read";
    }
}

// While frozen, a tick neither advances IndexTimeElapsed nor adds a point, and the value given is
// dropped. The first tick after unfreezing therefore adds one point carrying the old 1.
TEST(UnifiedChart, FreezeTakesNothingAndResumesWithTheLastValues) {
    Unified u({0});
    u.Add(0, 1);
    u.chart.SampleNow();
    const int index = u.chart.IndexTimeElapsed;
    const double latest = u.LatestX();

    u.chart.SetFreeze(true);
    u.Add(0, 99);
    u.chart.SampleNow();
    EXPECT_EQ(u.chart.IndexTimeElapsed, index);
    EXPECT_EQ(u.LatestX(), latest) << "no time point while frozen";

    u.chart.SetFreeze(false);
    u.chart.SampleNow();
    EXPECT_EQ(u.chart.IndexTimeElapsed, index + 1);
    EXPECT_GT(u.LatestX(), latest);
    EXPECT_EQ(u.Latest(0), 1) << "the value given while frozen was ignored";
}

// Restart clears the freeze, cursor mode, points and readouts, and brings X back to 0..10. The
// channel values held before are kept: the next tick plots channel 1's 2 again, with time counted
// from 0.
TEST(UnifiedChart, RestartClearsAndBringsTheTimeAxisBackToZero) {
    Unified u({0, 0});
    u.Add(0, 1);
    u.Add(1, 2);
    u.chart.SampleNow();
    u.chart.graf01->xAxis->setRange(3600, 3610);
    u.chart.SetFreeze(true);
    u.chart.SetCursorMode(true);

    u.chart.Restart();
    EXPECT_FALSE(u.chart.Freeze());
    EXPECT_EQ(u.chart.graf01->ToolBarMode(), StripChart::Mode::Plot);
    EXPECT_EQ(u.chart.graf01->ChannelPointCount(0), 0);
    EXPECT_EQ(u.chart.graf01->ChannelPointCount(1), 0);
    EXPECT_EQ(u.chart.V[0]->text(), "");
    EXPECT_EQ(u.chart.graf01->XAxisMin(), 0);
    EXPECT_EQ(u.chart.graf01->XAxisMax(), 10);

    u.chart.SampleNow();
    EXPECT_EQ(u.Latest(1), 2);
    EXPECT_EQ(u.chart.graf01->XAxisMin(), 0) << "the new point lies in view: times count anew";
}

TEST(UnifiedChart, ZoomAndScrollButtons) {
    struct Case {
        const char* name;
        void (*act)(TgraficoFrameUnificado&);
        double xMin, xMax, yMin, yMax;
    };
    using A = TgraficoFrameUnificado::Arrow;
    // Each case starts at X 0..10 and Y 0..10. Zooming in takes a tenth off each side (1..9), and
    // zooming out widens each side by 1.6665. A scroll moves one unit. Left is refused once the
    // view starts below 0, so two lefts still give -1..9. Down has no lower limit, so three downs
    // give -3..7.
    const Case cases[] = {
        {"X zoom in", [](TgraficoFrameUnificado& u) { u.SpeedButton9Click(); }, 1, 9, 0, 10},
        {"X zoom out", [](TgraficoFrameUnificado& u) { u.SpeedButton13Click(); }, -1.6665, 11.6665,
         0, 10},
        {"Y zoom in", [](TgraficoFrameUnificado& u) { u.SpeedButton2Click(); }, 0, 10, 1, 9},
        {"Y zoom out", [](TgraficoFrameUnificado& u) { u.SpeedButton1Click(); }, 0, 10, -1.6665,
         11.6665},
        {"left from 0", [](TgraficoFrameUnificado& u) { u.updHorGraf01Click(A::Left); }, -1, 9, 0,
         10},
        {"left refused below 0",
         [](TgraficoFrameUnificado& u) {
             u.updHorGraf01Click(A::Left);
             u.updHorGraf01Click(A::Left);
         },
         -1, 9, 0, 10},
        {"right", [](TgraficoFrameUnificado& u) { u.updHorGraf01Click(A::Right); }, 1, 11, 0, 10},
        {"up", [](TgraficoFrameUnificado& u) { u.UpDown1Click(A::Up); }, 0, 10, 1, 11},
        {"down without a limit",
         [](TgraficoFrameUnificado& u) {
             for (int i = 0; i < 3; ++i)
                 u.UpDown1Click(A::Down);
         },
         0, 10, -3, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgraficoFrameUnificado u;
        u.graf01->SetYAxisRange(0, 10);
        c.act(u);
        EXPECT_NEAR(u.graf01->XAxisMin(), c.xMin, 1e-9);
        EXPECT_NEAR(u.graf01->XAxisMax(), c.xMax, 1e-9);
        EXPECT_NEAR(u.graf01->YAxisMin(), c.yMin, 1e-9);
        EXPECT_NEAR(u.graf01->YAxisMax(), c.yMax, 1e-9);
    }
}

} // namespace
