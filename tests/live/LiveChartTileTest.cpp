// What the live charts add to the chart tile: restart, a band only with limits, run compression.

#include "recorder/EnvelopeGraph.h"
#include "recorder/StripChart.h"
#include "recorder/TgraficoFrame.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// The figure colours the tile uses without a limit band and with a value outside the band, as
// checked below.
const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);

// One point a second for 3601 seconds moves the ten second view to 3590..3600. After Restart there
// are no points, the readings are blank and the figure is lime. The X axis is back to 0..10, and Y
// returns to the limits' range: 0..100 widened by a tenth of its span on each side gives -10..110.
TEST(LiveChartTile, RestartStartsAnEmptyChartFromTimeZero) {
    TgraficoFrame tile;
    tile.SetMin(0);
    tile.SetMax(100);
    for (std::uint64_t t = 0; t <= 3600; ++t)
        tile.AddValue(t, 150);
    tile.RefreshDisplays();
    ASSERT_DOUBLE_EQ(tile.graf01->XAxisMin(), 3590);

    tile.Restart();
    tile.RefreshDisplays();
    EXPECT_EQ(tile.graf01->PointCount(), 0);
    EXPECT_FALSE(tile.HasPoints());
    EXPECT_EQ(tile.andAtualGraf01->text(), "");
    EXPECT_EQ(tile.andMaxGraf01->text(), "");
    EXPECT_EQ(tile.andAtualGraf01->FigureColour(), kLime);
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMin(), 0);
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMax(), 10);
    EXPECT_NEAR(tile.graf01->YAxisMin(), -10, 1e-9) << "back to the limits' range";
    EXPECT_NEAR(tile.graf01->YAxisMax(), 110, 1e-9);

    // A point added right after Restart lies at the start of the 0..10 view, so time counts from
    // the Restart. RunningMax is 50, not the earlier 150, because it starts over too.
    tile.AddValueNow(50);
    tile.RefreshDisplays();
    EXPECT_EQ(tile.graf01->PointCount(), 1);
    EXPECT_DOUBLE_EQ(tile.graf01->XAxisMin(), 0) << "the new point lies in view";
    EXPECT_EQ(tile.RunningMax(), 50);
}

// The band, its upper and lower traces and the two limit labels appear only when limits were set
// and differ. With a band, 150 lies above 0..100 and turns the figure red; without one it stays
// lime.
TEST(LiveChartTile, TheBandNeedsLimitsThatDiffer) {
    struct Case {
        const char* name;
        bool setLimits;
        double min, max;
        bool band;
    };
    const Case cases[] = {
        {"never given", false, 0, 0, false},
        {"given 0 and 0", true, 0, 0, false},
        {"given equal", true, 5, 5, false},
        {"given", true, 0, 100, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TgraficoFrame tile;
        if (c.setLimits) {
            tile.SetMin(c.min);
            tile.SetMax(c.max);
        }
        tile.AddValue(0, 150);
        tile.AddValue(1, 150);
        tile.RefreshDisplays();
        EXPECT_EQ(tile.LimitBand(), c.band);
        EXPECT_EQ(tile.graf01->graph(StripChart::kUpperChannel)->data()->isEmpty(), !c.band);
        EXPECT_EQ(tile.graf01->graph(StripChart::kLowerChannel)->data()->isEmpty(), !c.band);
        EXPECT_EQ(tile.andAtualGraf01->FigureColour(), c.band ? kRed : kLime);
        EXPECT_EQ(tile.vGraf01Sup->text().isEmpty(), !c.band);
        EXPECT_EQ(tile.vGraf01Inf->text().isEmpty(), !c.band);
    }
}

// The width given to the tile reaches the pen of the value graph.
TEST(LiveChartTile, LineWidthIsSet) {
    TgraficoFrame tile;
    tile.SetLineWidth(2);
    EXPECT_EQ(tile.graf01->ValueGraph(StripChart::kValueChannel)->pen().width(), 2);
}

// A series with long runs, single changes, runs of two and gaps.
std::vector<double> Series() {
    std::vector<double> v;
    for (int i = 0; i < 50; ++i)
        v.push_back(3);
    // Runs of two and four, one-point changes, a three-point gap, and a one-point gap between two
    // equal 6s that compression has to keep as a gap.
    for (double x : {4.0, 4.0, 5.0, 3.0, kNaN, kNaN, kNaN, 7.0, 7.0, 7.0, 7.0, 6.0, kNaN, 6.0})
        v.push_back(x);
    // The index pattern gives 1, 2, 2 repeated: runs of one and of two.
    for (int i = 0; i < 30; ++i)
        v.push_back(i % 3 == 0 ? 1.0 : 2.0);
    for (int i = 0; i < 20; ++i)
        v.push_back(-1);
    return v;
}

// The line through a channel's points at x (not a number in a gap or outside the points).
double LineAt(const StripChart& chart, int channel, double x) {
    // Finds by binary search the first point whose key is not below x. An exact key returns its
    // value; otherwise the result is interpolated between that point and the one before. For
    // example, points (0, 3) and (0.02, 5) give 3 + 2 * 0.01 / 0.02 = 4 at x = 0.01.
    const auto data = chart.ValueGraph(channel)->data();
    const auto begin = data->constBegin();
    const auto end = data->constEnd();
    auto it = std::lower_bound(begin, end, x,
                               [](const QCPGraphData& d, double key) { return d.key < key; });
    // Past the last point there is no line.
    if (it == end)
        return kNaN;
    if (it->key == x)
        return it->value;
    // Before the first point there is nothing to interpolate from.
    if (it == begin)
        return kNaN;
    const QCPGraphData& a = *(it - 1);
    const QCPGraphData& b = *it;
    return a.value + (b.value - a.value) * (x - a.key) / (b.key - a.key);
}

// NaN compares unequal even to itself, so two gaps would otherwise count as different.
bool Same(double a, double b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Both charts get the same points. The compressed one must keep fewer than half of them, yet give
// the same reading and the same drawn line at every sampled x.
TEST(LiveChartTile, RunCompressionKeepsTheLineAndTheReadings) {
    const std::vector<double> series = Series();
    StripChart every;
    StripChart runs;
    runs.SetRunCompression(true);
    for (StripChart* chart : {&every, &runs})
        chart->AddValueChannel(Qt::red, 1);
    for (std::size_t i = 0; i < series.size(); ++i) {
        const double x = static_cast<double>(i) * 0.01;
        // Channel 1 carries the series backwards: runs of both channels end at other times.
        const double values[] = {series[i], series[series.size() - 1 - i]};
        ASSERT_TRUE(every.AddTimePoint(x, values));
        ASSERT_TRUE(runs.AddTimePoint(x, values));
    }
    const double earlier[] = {1, 1};
    // Points are only appended in time order.
    EXPECT_FALSE(runs.AddTimePoint(0.5, earlier)) << "a time before the latest point is refused";
    for (int c = 0; c < 2; ++c) {
        SCOPED_TRACE(c);
        EXPECT_EQ(every.ChannelPointCount(c), static_cast<int>(series.size()));
        EXPECT_LT(runs.ChannelPointCount(c), every.ChannelPointCount(c) / 2);
        const double last = static_cast<double>(series.size() - 1) * 0.01;
        // The step is a quarter of the point spacing, so the checks land on points, between
        // points, and 0.005 beyond the first and last point.
        for (double x = -0.005; x <= last + 0.01; x += 0.0025) {
            SCOPED_TRACE(x);
            EXPECT_TRUE(Same(runs.ReadingAt(c, x), every.ReadingAt(c, x)));
            const double drawn = LineAt(runs, c, x);
            const double expected = LineAt(every, c, x);
            EXPECT_TRUE(Same(drawn, expected) || std::abs(drawn - expected) < 1e-9)
                << drawn << " != " << expected;
        }
    }
}

// The cursor is put at x values of the full tile: every third point, plus the first. The
// compressed tile must keep CursorX at exactly that x, even where it has no point there, and show
// the same figure text.
TEST(LiveChartTile, CompressedTileShowsTheSameValueUnderTheCursor) {
    const std::vector<double> series = Series();
    TgraficoFrame every;
    TgraficoFrame runs;
    runs.graf01->SetRunCompression(true);
    for (TgraficoFrame* tile : {&every, &runs}) {
        for (std::size_t i = 0; i < series.size(); ++i)
            tile->AddValue(i, series[i]); // values that are not finite are left out by the tile
        tile->graf01->SetToolBarMode(StripChart::Mode::Cursor);
    }
    // Compression must have dropped some points, or the comparison below would prove nothing.
    EXPECT_LT(runs.graf01->PointCount(), every.graf01->PointCount());
    std::vector<int> indices;
    for (int k = 1; k < every.graf01->PointCount(); k += 3)
        indices.push_back(k);
    indices.push_back(0);
    for (int k : indices) {
        SCOPED_TRACE(k);
        const double x = every.graf01->XAt(k);
        every.graf01->SetCursorIndex(k);
        runs.graf01->SetCursorX(x);
        EXPECT_EQ(runs.graf01->CursorX(), x);
        EXPECT_EQ(runs.andAtualGraf01->text(), every.andAtualGraf01->text());
    }
}

} // namespace
