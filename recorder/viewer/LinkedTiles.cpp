/*
 * Helpers that keep chart tiles in step by X value. They find a point by time with a binary search
 * over the value channel's keys, set an X range only when it differs, and derive or adjust ranges.
 * They hold no state, and the viewer applies them to each of its tiles in turn.
 */
#include "recorder/viewer/LinkedTiles.h"

#include "recorder/StripChart.h"

#include <algorithm>

int IndexAtOrAfter(const StripChart& chart, double x) {
    const auto points = chart.graph(StripChart::kValueChannel)->data();
    if (points->isEmpty())
        return -1;
    const auto begin = points->constBegin();
    const auto end = points->constEnd();
    // lower_bound relies on the keys being sorted ascending. With keys 0, 5 and 10, x = 7 stops at
    // 10 and gives index 2, and x = 12 reaches the end and also gives the last index, 2.
    const auto it = std::lower_bound(begin, end, x,
                                     [](const QCPGraphData& d, double key) { return d.key < key; });
    return static_cast<int>((it == end ? end - 1 : it) - begin);
}

void SetXRange(StripChart& chart, const QCPRange& range) {
    // Leaving an equal range alone spares a queued replot of every linked tile that already shows
    // it.
    if (chart.xAxis->range() == range)
        return;
    chart.xAxis->setRange(range);
    chart.replot(QCustomPlot::rpQueuedReplot);
}

bool DataXRange(const StripChart& chart, QCPRange* range) {
    const int n = chart.PointCount();
    if (n == 0)
        return false;
    *range = QCPRange(chart.XAt(0), chart.XAt(n - 1));
    return true;
}

QCPRange WithMinimumSpan(const QCPRange& range, double minSpan) {
    if (range.size() >= minSpan)
        return range;
    const double centre = range.center();
    return QCPRange(centre - minSpan / 2, centre + minSpan / 2);
}

QCPRange RangeShowing(const QCPRange& range, double x) {
    if (range.contains(x))
        return range;
    const double half = range.size() / 2;
    return QCPRange(x - half, x + half);
}
