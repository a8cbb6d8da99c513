#pragma once

// How the viewer's chart tiles are kept together: by their X range and by the time under the
// cursor, never by point index, since tiles hold different numbers of points.

#include "recorder/QCustomPlotInclude.h"

class StripChart;

// Index of the first point at or after x; the last point when all lie before x; -1 without
// points.
int IndexAtOrAfter(const StripChart& chart, double x);

// Shows [range.lower, range.upper] on the X axis; a chart showing it already is left alone.
void SetXRange(StripChart& chart, const QCPRange& range);

// From the first to the last point; false without points.
bool DataXRange(const StripChart& chart, QCPRange* range);

// The range widened about its centre to at least minSpan (a recording of one time mark).
QCPRange WithMinimumSpan(const QCPRange& range, double minSpan);

// The same range moved so that x lies in its middle, when x lies outside it.
QCPRange RangeShowing(const QCPRange& range, double x);
