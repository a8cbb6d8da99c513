/*
 * Checks that EnvelopeGraph's sampled line keeps, for each pixel column, the same minimum and
 * maximum as the raw points in view. The Chart fixture makes an 800 by 300 StripChart and takes
 * its value-channel graph. View sets the x range and replots, so the axis rect gets a width.
 * ExpectSameEnvelope then groups both the data in view and SampledLine into columns with PerColumn
 * and compares them. Points come in through AddIndexTime, with pauses in time, not-a-number
 * values, partial views, and data added or cleared between checks.
 */
#include "recorder/EnvelopeGraph.h"
#include "recorder/StripChart.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

namespace {

// Starting at plus and minus infinity lets the first value a column sees become both its minimum
// and its maximum.
struct Extremes {
    double min = INFINITY;
    double max = -INFINITY;
};

// Minimum and maximum per pixel column of the given points (not-a-number values left out).
template <class It>
std::map<long, Extremes> PerColumn(It begin, It end, double lower, double keysPerPixel) {
    std::map<long, Extremes> out;
    for (It it = begin; it != end; ++it) {
        if (std::isnan(it->value))
            continue;
        // The column is floor((key - lower) / keysPerPixel). For example, lower 0, 250 keys per
        // pixel and key 600 give 2.4, so column 2. Keys below lower give negative columns.
        Extremes& e = out[static_cast<long>(std::floor((it->key - lower) / keysPerPixel))];
        e.min = std::min(e.min, it->value);
        e.max = std::max(e.max, it->value);
    }
    return out;
}

struct Chart {
    StripChart chart;
    EnvelopeGraph* graph;
    // dynamic_cast gives null if the value channel's graph is not an EnvelopeGraph.
    Chart() : graph(dynamic_cast<EnvelopeGraph*>(chart.graph(StripChart::kValueChannel))) {
        chart.resize(800, 300);
        chart.SetToolBarMode(StripChart::Mode::Cursor);
    }
    void View(double lower, double upper) {
        chart.xAxis->setRange(lower, upper);
        chart.replot(); // lays out the axis rect, whose width sets the columns
    }
    // The drawn line keeps every column's extremes of the points in view.
    void ExpectSameEnvelope() {
        const QCPRange range = chart.xAxis->range();
        // Keys per pixel come from the view's span over the rect's width. A span of 200000 over a
        // rect 800 pixels wide would give 250.
        const double kpp = range.size() / chart.axisRect()->width();
        const auto data = graph->data();
        const auto expected =
            PerColumn(data->findBegin(range.lower), data->findEnd(range.upper), range.lower, kpp);
        const QVector<QCPGraphData> line = graph->SampledLine();
        // Fewer than a quarter of the points must come back, or the line is just the raw data and
        // the test would prove nothing.
        ASSERT_LT(line.size(), data->size() / 4) << "sampling was not used";
        for (int i = 1; i < line.size(); ++i)
            ASSERT_LE(line[i - 1].key, line[i].key);
        const auto drawn = PerColumn(line.begin(), line.end(), range.lower, kpp);
        // Equal sizes mean no column is drawn that has no data, and no column with data is
        // missing.
        ASSERT_EQ(drawn.size(), expected.size());
        for (const auto& [column, e] : expected) {
            SCOPED_TRACE(column);
            ASSERT_EQ(drawn.count(column), 1u);
            // Exact equality: each column of the line must carry the real extreme values, not
            // averaged or interpolated ones.
            EXPECT_EQ(drawn.at(column).min, e.min);
            EXPECT_EQ(drawn.at(column).max, e.max);
        }
    }
};

TEST(EnvelopeGraph, DrawsTheSameExtremesPerColumnAsEveryPoint) {
    struct Case {
        const char* name;
        int points;
        int gapEvery;    // a long pause in time every so many points (0: none)
        int nanEvery;    // a value that is not a number every so many points (0: none)
        double viewFrom; // share of the time span where the view starts
        double viewTo;
    };
    const Case cases[] = {
        {"evenly spaced, whole range", 200'000, 0, 0, 0, 1},
        {"evenly spaced, middle part", 200'000, 0, 0, 0.3, 0.55},
        {"pauses in time", 200'000, 997, 0, 0, 1},
        {"gaps in the values", 200'000, 0, 5'001, 0, 1},
        {"view starting inside a block", 200'000, 0, 0, 0.123457, 0.9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Chart t;
        // A fixed seed keeps the noise the same on every run.
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0, 10);
        double key = 0;
        for (int i = 0; i < c.points; ++i) {
            // Keys step by 1, or by 5000 on every gapEvery-th point. Since 0 % n is 0, the first
            // point of a paused case already sits at 5000.
            key += (c.gapEvery && i % c.gapEvery == 0) ? 5000 : 1;
            const double v =
                (c.nanEvery && i % c.nanEvery == 0) ? NAN : 100 * std::sin(i / 5e3) + noise(random);
            t.chart.AddIndexTime(key, v);
        }
        // The view's ends are shares of the last key. For example, 0.3 and 0.55 of about 200000
        // give roughly 60000 to 110000.
        t.View(key * c.viewFrom, key * c.viewTo);
        t.ExpectSameEnvelope();
    }
}

TEST(EnvelopeGraph, FollowsPointsAddedAndDataCleared) {
    Chart t;
    for (int i = 0; i < 100'000; ++i)
        t.chart.AddIndexTime(i, i % 100);
    // Only 100000 points exist, so the right half of the view is empty and must give no columns.
    t.View(0, 200'000);
    t.ExpectSameEnvelope();

    for (int i = 100'000; i < 200'000; ++i)
        t.chart.AddIndexTime(i, 500 + i % 7);
    t.View(0, 200'000);
    t.ExpectSameEnvelope();

    // After ClearData the line must reflect only the new points, with no samples kept from before.
    t.chart.ClearData();
    for (int i = 0; i < 250'000; ++i)
        t.chart.AddIndexTime(i, -(i % 13));
    t.View(0, 250'000);
    t.ExpectSameEnvelope();
}

} // namespace
