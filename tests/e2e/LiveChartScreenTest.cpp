// The live chart screen against the simulator: the Y range of a chart without limits, the freeze
// and restart buttons, and the charts' titles and channel colours.

#include "LiveTestSupport.h"

#include "recorder/EnvelopeGraph.h"

#include <QLabel>

namespace livetest {
namespace {

using Wave = sim::SimParameter::Wave;

// Both values inside the chart's Y range, each at least 2 % of the span from either edge, and a
// span that still shows their size.
void ExpectFits(StripChart& chart, std::initializer_list<double> values) {
    // Replotting first makes YAxisMin and YAxisMax follow the points just added. The span bound of
    // 10 fails a range that has grown far past values that differ by at most 0.5.
    chart.replot();
    const double lower = chart.YAxisMin();
    const double upper = chart.YAxisMax();
    const double span = upper - lower;
    EXPECT_LT(span, 10) << lower << " .. " << upper;
    for (double v : values) {
        // With a range of 3 .. 4 the span is 1, so 3.5 must lie at least 0.02 from each edge and
        // passes. A value on an edge would fail both here and on the next check.
        EXPECT_GE(v - lower, 0.02 * span) << v << " in " << lower << " .. " << upper;
        EXPECT_GE(upper - v, 0.02 * span) << v << " in " << lower << " .. " << upper;
    }
}

// A parameter without limits (0 and 0) or with equal ones draws no band; its chart's Y range
// starts around the limits, widens with the values and shrinks back only on the restart.
TEST_F(LiveFixture, ChartWithoutLimitsFitsItsValues) {
    // The limits field gives both the lower and the upper limit of the tile. Only the last case
    // has nonzero limits, and they sit away from its values.
    struct Case {
        const char* name;
        double limits; // lower and upper alike
        double first, second;
    };
    const Case cases[] = {
        {"constant", 0, 3.5, 3.5},
        {"negative", 0, -2.0, -1.5},
        {"zero", 0, 0, 0},
        {"equal limits away from the values", 5, 3.5, 3.6},
    };
    // Every parameter refused: only the values the test adds reach the charts.
    sim::Scenario s;
    std::vector<LiveParam> tiles;
    for (const Case& c : cases) {
        // The code is read from tiles.size() before the push, so the cases get 0x801, 0x802 and so
        // on in order.
        const auto code = static_cast<std::uint16_t>(0x801 + tiles.size());
        s.parameters.push_back(Param(code, 0x21));
        s.refusedParameters.push_back(code);
        // The last field is true only where the limits are nonzero, so the equal-limits case asks
        // for a band and must still draw none.
        tiles.push_back({code, QString::fromLatin1(c.name), c.limits, c.limits, c.limits != 0});
    }
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(tiles);
    ASSERT_TRUE(WaitStreaming()) << Said();
    // Marking every tile charts all the cases, so chart i on the chart screen belongs to cases[i].
    for (int i = 0; i < static_cast<int>(tiles.size()); ++i)
        Tile(i)->SetChartMarked(true);
    bool visited = false;
    // The checks run inside the visit that the chart button click below opens. Setting visited
    // shows that they ran.
    DuringVisit([&](TfrmGraficos& g) {
        visited = true;
        // Runs one check per case on the chart at the same index, under a trace that names the
        // case, so a failure points to its case.
        const auto each = [&](const std::function<void(const Case&, TgraficoFrame&)>& check) {
            for (std::size_t i = 0; i < std::size(cases); ++i) {
                SCOPED_TRACE(cases[i].name);
                check(cases[i], *g.Param(static_cast<int>(i)).grafico);
            }
        };
        // First phase: two values on a fresh chart must fit its range without any limit band.
        each([](const Case& c, TgraficoFrame& chart) {
            chart.AddValueNow(c.first);
            chart.AddValueNow(c.second);
            ExpectFits(*chart.graf01, {c.first, c.second});
            EXPECT_FALSE(chart.LimitBand());
        });
        // A value of 50 lies far outside every case. Adding c.first after it shows that the range
        // stays widened instead of shrinking back to the newest value.
        each([](const Case& c, TgraficoFrame& chart) {
            chart.AddValueNow(50);
            chart.AddValueNow(c.first);
            chart.graf01->replot();
            EXPECT_GT(chart.graf01->YAxisMax(), 50) << "the range keeps the values it took";
        });
        // The restart must empty each chart and bring its range back under 50, so the first two
        // values fit again.
        g.btnReiniciaGrafico->click();
        each([](const Case& c, TgraficoFrame& chart) {
            EXPECT_EQ(chart.graf01->PointCount(), 0);
            EXPECT_LT(chart.graf01->YAxisMax(), 50) << "the restart starts from the limits";
            chart.AddValueNow(c.first);
            chart.AddValueNow(c.second);
            ExpectFits(*chart.graf01, {c.first, c.second});
        });
        return true;
    });
    // The click opens the visit and returns once it is over; the live screen must then stream
    // again.
    live->btnGraficos->click();
    ASSERT_TRUE(visited) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
}

// Where a chart's newest point lies (its time, or not a number without points).
double LatestX(const TgraficoFrame& chart) {
    // Comparing this before and after a wait shows whether a point was added in between.
    return chart.graf01->XAt(chart.graf01->PointCount() - 1);
}

// True only when the chart is unfrozen and its toolbar is in plot mode, the state that a restart
// must bring back.
bool Plotting(const TgraficoFrame& chart) {
    return !chart.Freeze() && chart.graf01->ToolBarMode() == StripChart::Mode::Plot;
}

// Three charts and the unified one: titles and colours, then a freeze that holds every chart
// while values keep arriving, then a restart that empties them and plots again. A zoom then
// charts one parameter alone, whose freeze brings up its cursor.
TEST_F(LiveFixture, ChartScreenTitlesColoursFreezeAndRestart) {
    sim::Scenario s;
    s.parameters = {Param(0x901, 0x21, Wave::Sine, 50), Param(0x902, 0x21, Wave::Sine, 20),
                    Param(0x903, 0x21, Wave::Sine, 80)};
    for (sim::SimParameter& p : s.parameters)
        p.amplitude = 10;
    s.streamIntervalMs = 40;
    // Only the first tile has limits (0 to 100).
    const std::vector<LiveParam> tiles = {{0x901, QStringLiteral("Rotação"), 0, 100, true},
                                          {0x902, QStringLiteral("Temperatura"), 0, 0, false},
                                          {0x903, QStringLiteral("Pressão"), 0, 0, false}};
    // Chart titles put the chart's position, counted from 1, before the parameter's title.
    const QString titles[] = {QStringLiteral("1 - Rotação"), QStringLiteral("2 - Temperatura"),
                              QStringLiteral("3 - Pressão")};
    // The unified chart's first title ends in a blank.
    const QString channelTitles[] = {titles[0] + u' ', titles[1], titles[2]};
    const QColor blue(0x00, 0x00, 0xFF), coral(0xFF, 0x7F, 0x50), magenta(0xFF, 0x00, 0xFF);
    // The unified chart's channels take these colours by index.
    const QColor colours[] = {blue, coral, magenta};

    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive(tiles);
    ASSERT_TRUE(WaitStreaming()) << Said();
    for (int i = 0; i < 3; ++i)
        Tile(i)->SetChartMarked(true);
    bool visited = false;
    DuringVisit([&](TfrmGraficos& g) {
        visited = true;
        EXPECT_EQ(g.ParamsCount(), 3);
        EXPECT_EQ(g.btnCongelaGrafico->text(), "&Congelar");
        EXPECT_EQ(g.btnReiniciaGrafico->text(), "&Reiniciar");
        TgraficoFrameUnificado* unified = g.gUnificado;
        // Without a unified chart the checks below would dereference null, so the visit fails and
        // returns early.
        if (unified == nullptr) {
            ADD_FAILURE() << "no unified chart";
            return true;
        }
        for (int c = 0; c < 3; ++c) {
            SCOPED_TRACE(c);
            const TgraficoFrame& chart = *g.Param(c).grafico;
            EXPECT_EQ(chart.graf01->TitleText(), titles[c]);
            // Each single chart draws its value line two pixels wide, the same as the unified
            // chart's channels.
            EXPECT_EQ(chart.graf01->ValueGraph(StripChart::kValueChannel)->pen().width(), 2);
            const QPen pen = unified->graf01->ValueGraph(c)->pen();
            EXPECT_EQ(pen.color(), colours[c]);
            EXPECT_EQ(pen.width(), 2);
            EXPECT_EQ(unified->lblV[static_cast<std::size_t>(c)]->text(), channelTitles[c]);
            EXPECT_TRUE(unified->Shape[static_cast<std::size_t>(c)]->isVisibleTo(unified));
        }
        EXPECT_EQ(unified->graf01->ValueChannelCount(), 3);
        // One marker shows for each of the three channels; the fourth stays hidden.
        EXPECT_FALSE(unified->Shape[3]->isVisibleTo(unified));

        // Reads the three chart frames again on each call instead of keeping pointers taken
        // earlier.
        const auto charts = [&] {
            std::vector<TgraficoFrame*> out;
            for (int c = 0; c < 3; ++c)
                out.push_back(g.Param(c).grafico);
            return out;
        };
        const auto allPlotted = [&] {
            for (TgraficoFrame* chart : charts())
                if (!chart->HasPoints())
                    return false;
            // Besides a point on every single chart, the unified chart must have counted more than
            // 3 steps of elapsed time.
            return unified->IndexTimeElapsed > 3;
        };
        EXPECT_TRUE(SpinUntil(allPlotted)) << Said();

        g.btnCongelaGrafico->click();
        std::vector<double> frozenAt;
        for (TgraficoFrame* chart : charts()) {
            EXPECT_TRUE(chart->Freeze());
            EXPECT_EQ(chart->graf01->ToolBarMode(), StripChart::Mode::Plot)
                << "with several charts only the unified one shows a cursor";
            frozenAt.push_back(LatestX(*chart));
        }
        EXPECT_TRUE(unified->Freeze());
        EXPECT_EQ(unified->graf01->ToolBarMode(), StripChart::Mode::Cursor);
        EXPECT_TRUE(unified->PnlGValores->isVisibleTo(unified));
        // The unified chart's step and the count of handled frames are recorded here. Waiting for
        // five more frames proves that values kept arriving while every chart held still.
        const int unifiedAt = unified->IndexTimeElapsed;
        const std::uint64_t handled = g.FramesHandled();
        EXPECT_TRUE(SpinUntil([&] { return g.FramesHandled() >= handled + 5; })) << Said();
        for (std::size_t c = 0; c < 3; ++c)
            EXPECT_EQ(LatestX(*charts()[c]), frozenAt[c]) << "chart " << c << " took a point";
        EXPECT_EQ(unified->IndexTimeElapsed, unifiedAt);

        // The restart empties every chart, unfreezes them, and starts the unified chart's time and
        // channels again from 0.
        g.btnReiniciaGrafico->click();
        for (TgraficoFrame* chart : charts()) {
            EXPECT_EQ(chart->graf01->PointCount(), 0);
            EXPECT_TRUE(Plotting(*chart));
        }
        EXPECT_FALSE(unified->Freeze());
        EXPECT_EQ(unified->graf01->ToolBarMode(), StripChart::Mode::Plot);
        EXPECT_EQ(unified->IndexTimeElapsed, 0);
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(unified->graf01->ChannelPointCount(c), 0);
        for (TgraficoFrame* chart : charts())
            EXPECT_EQ(chart->graf01->XAxisMin(), 0) << "a new time origin";
        EXPECT_TRUE(SpinUntil(allPlotted)) << "plotting resumes after the restart";
        return true;
    });
    live->btnGraficos->click();
    ASSERT_TRUE(visited) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();

    // Second visit: the zoom on tile 1 charts Temperatura alone. Its title is therefore numbered
    // 1, there is no unified chart, and the single chart shows the cursor itself.
    visited = false;
    DuringVisit([&](TfrmGraficos& g) {
        visited = true;
        EXPECT_EQ(g.ParamsCount(), 1);
        EXPECT_EQ(g.gUnificado, nullptr);
        TgraficoFrame& chart = *g.Param(0).grafico;
        EXPECT_EQ(chart.graf01->TitleText(), "1 - Temperatura");
        EXPECT_TRUE(SpinUntil([&] { return chart.HasPoints(); })) << Said();
        g.btnCongelaGrafico->click();
        EXPECT_TRUE(chart.Freeze());
        EXPECT_EQ(chart.graf01->ToolBarMode(), StripChart::Mode::Cursor);
        g.btnReiniciaGrafico->click();
        EXPECT_EQ(chart.graf01->PointCount(), 0);
        EXPECT_TRUE(Plotting(chart));
        return true;
    });
    Q_EMIT Tile(1)->ZoomClick(1);
    // The zoom is a signal, not a button click, so the visit is awaited by spinning instead of
    // being checked at once.
    ASSERT_TRUE(SpinUntil([&] { return visited; })) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
}

// Freeze and restart pressed while the chart screen starts, its first chart made and the
// parameters still being asked for, change nothing: once the start ends every chart fills, and
// freezing then works.
TEST_F(LiveFixture, ChartButtonsDuringTheStartAreIgnored) {
    sim::Scenario s;
    s.parameters = {Param(0x901, 0x21, Wave::Sine, 50), Param(0x902, 0x21, Wave::Sine, 20)};
    s.streamIntervalMs = 40;
    // Delaying each parameter request stretches the start, so the presses below happen while it is
    // still asking for parameters.
    s.faultRules = {{reqAddParam, sim::FaultRule::Action::Delay, 0, -1, 100}};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenLive({{0x901, QStringLiteral("Rotação"), 0, 100, true},
              {0x902, QStringLiteral("Temperatura"), 0, 0, false}});
    ASSERT_TRUE(WaitStreaming()) << Said();
    for (int i = 0; i < 2; ++i)
        Tile(i)->SetChartMarked(true);

    int presses = 0;
    // The arguments are: how to find the chart screen (null while the live screen is absent); the
    // condition that its first chart exists; and the presses to make during the start.
    DuringTheStartOf<TfrmGraficos>([this] { return live ? live->frmGraficos : nullptr; },
                                   [](TfrmGraficos& g) { return g.Param(0).grafico != nullptr; },
                                   [&](TfrmGraficos& g) {
                                       g.btnCongelaGrafico->click();
                                       EXPECT_TRUE(Plotting(*g.Param(0).grafico));
                                       g.btnReiniciaGrafico->click();
                                       EXPECT_TRUE(Plotting(*g.Param(0).grafico));
                                       ++presses;
                                   });
    bool visited = false;
    DuringVisit([&](TfrmGraficos& g) {
        visited = true;
        // A count of exactly 1 shows the presses ran once, during the start, before this visit.
        EXPECT_EQ(presses, 1);
        TgraficoFrameUnificado* unified = g.gUnificado;
        if (unified == nullptr) {
            ADD_FAILURE() << "no unified chart";
            return true;
        }
        const auto filled = [&] {
            return g.Param(0).grafico->HasPoints() && g.Param(1).grafico->HasPoints() &&
                   unified->IndexTimeElapsed > 3;
        };
        EXPECT_TRUE(SpinUntil(filled)) << Said();
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(Plotting(*g.Param(c).grafico)) << c;
        EXPECT_FALSE(unified->Freeze());

        // Once the start has ended, a single freeze press reaches both charts and the unified one.
        g.btnCongelaGrafico->click();
        for (int c = 0; c < 2; ++c)
            EXPECT_TRUE(g.Param(c).grafico->Freeze()) << c;
        EXPECT_TRUE(unified->Freeze());
        EXPECT_EQ(unified->graf01->ToolBarMode(), StripChart::Mode::Cursor);
        return true;
    });
    live->btnGraficos->click();
    ASSERT_TRUE(visited) << Said();
    ASSERT_TRUE(WaitStreaming()) << Said();
}

} // namespace
} // namespace livetest
