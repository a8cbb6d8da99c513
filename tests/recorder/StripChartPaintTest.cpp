/*
 * Checks that a strip chart shows on screen exactly what its layers draw when rendered straight to
 * an image, in plot and cursor modes and after a zoom or a scroll. It also checks that moving the
 * cursor repaints only its line, with no replot. ShownTile builds a tile with limits of -50 and 50
 * and a 50,000-point sine wave, sets the mode and the full X range, then shows the tile and
 * replots once. Shown grabs the widget, while Drawn renders the layers through toPixmap.
 * DifferingPixels compares the two images over the axis rect, and RedRowsAround counts the rows
 * where a cursor line shows red.
 */
#include "recorder/StripChart.h"
#include "recorder/TgraficoFrame.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <cmath>

namespace {

// A tile with limits and a wave of points, shown, its chart laid out and drawn once.
struct ShownTile {
    // Declared before chart, whose default initializer reads tile.graf01, so the tile must be
    // built first.
    TgraficoFrame tile;
    StripChart* chart = tile.graf01;
    explicit ShownTile(StripChart::Mode mode) {
        // A fixed size keeps the axis rect and the cursor's pixel column the same on every run.
        tile.resize(932, 316);
        tile.SetMin(-50);
        tile.SetMax(50);
        // An amplitude of 40 stays inside the -50..50 limits. A period of 2π·700 ≈ 4398 points
        // gives about 11 waves over the 50,000 points.
        for (std::uint64_t t = 0; t < 50'000; ++t)
            tile.AddValue(t, 40 * std::sin(static_cast<double>(t) / 700.0));
        chart->SetToolBarMode(mode);
        // The X range covers every point before the first show, so the first replot draws the
        // whole wave.
        chart->xAxis->setRange(0, 50'000);
        tile.show();
        chart->replot();
    }
    // Both images are converted to RGB32 so that pixel() values compare equal whatever format grab
    // or toPixmap produced.
    QImage Shown() { return chart->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    // The chart's layers drawn straight onto an image, without the widget's paint buffer.
    QImage Drawn() {
        return chart->toPixmap(chart->width(), chart->height())
            .toImage()
            .convertToFormat(QImage::Format_RGB32);
    }
    int CursorPixel() const {
        // Maps the cursor's point index to its X value, then to a widget column, truncated to int.
        return static_cast<int>(chart->xAxis->coordToPixel(chart->XAt(chart->CursorIndex())));
    }
};

// Pixels of the axis rect (the data, limit lines and grid) that differ, leaving out the given
// column (the cursor's).
int DifferingPixels(const QImage& a, const QImage& b, const QRect& area, int skipColumn = -1) {
    int differing = 0;
    // Columns within 2 pixels of skipColumn are left out, a band of 5. With skipColumn at -10 the
    // band lies left of the image, so every column is compared.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (std::abs(x - skipColumn) > 2 && a.pixel(x, y) != b.pixel(x, y))
                ++differing;
    return differing;
}

// Rows of the axis rect with a reddish pixel at x or beside it (an antialiased cursor line).
int RedRowsAround(const QImage& image, const QRect& area, int x) {
    int rows = 0;
    for (int y = area.top(); y <= area.bottom(); ++y) {
        for (int dx = -1; dx <= 1; ++dx) {
            const QColor c = image.pixelColor(x + dx, y);
            // Reddish means red exceeds both green and blue by more than 60: (200, 100, 100)
            // counts, but (200, 150, 100) does not.
            if (c.red() - c.green() > 60 && c.red() - c.blue() > 60) {
                ++rows;
                // A row counts once, even if two of the three columns are red.
                break;
            }
        }
    }
    return rows;
}

TEST(StripChartPaint, ShowsExactlyWhatItsLayersDraw) {
    struct Case {
        const char* name;
        StripChart::Mode mode;
        void (*act)(StripChart&);
    };
    const Case cases[] = {
        {"plot mode", StripChart::Mode::Plot, [](StripChart&) {}},
        {"cursor mode", StripChart::Mode::Cursor, [](StripChart& c) { c.SetCursorIndex(20'000); }},
        {"after a zoom", StripChart::Mode::Cursor, [](StripChart& c) { c.ZoomXAxis(0.1); }},
        {"after a scroll", StripChart::Mode::Cursor,
         [](StripChart& c) { c.ScrollXAxis(-c.XAxisMax() / 3); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShownTile t(c.mode);
        c.act(*t.chart);
        t.chart->replot();
        const QImage shown = t.Shown();
        const QRect area = t.chart->axisRect()->rect();
        // -10 puts the skipped band off the image, so plot mode compares the whole rect.
        const int cursor = c.mode == StripChart::Mode::Cursor ? t.CursorPixel() : -10;
        EXPECT_EQ(DifferingPixels(shown, t.Drawn(), area, cursor), 0);
        // The line is checked only when the cursor's column lies inside the axis rect, since a
        // zoom or a scroll can move it out of view.
        if (c.mode == StripChart::Mode::Cursor && area.contains(cursor, area.center().y())) {
            // More than half the rows must be red, which means a vertical line rather than stray
            // pixels.
            EXPECT_GT(RedRowsAround(shown, area, cursor), area.height() / 2);
        }
    }
}

TEST(StripChartPaint, MovingTheCursorRepaintsItsLineWithoutDrawingTheDataAgain) {
    ShownTile t(StripChart::Mode::Cursor);
    t.chart->SetCursorIndex(10'000);
    // Lets the paint of the first cursor position happen before the spy starts counting.
    QCoreApplication::processEvents();
    const QRect area = t.chart->axisRect()->rect();
    const int before = t.CursorPixel();
    ASSERT_GT(RedRowsAround(t.Shown(), area, before), area.height() / 2);

    // Counting afterReplot from here shows that the second move draws the line without a replot.
    QSignalSpy replots(t.chart, &QCustomPlot::afterReplot);
    t.chart->SetCursorIndex(30'000);
    QCoreApplication::processEvents();
    EXPECT_EQ(replots.count(), 0);
    const QImage shown = t.Shown();
    const int after = t.CursorPixel();
    // Keeps the two 3-column search bands apart, so red found at one position cannot come from the
    // other.
    ASSERT_GT(after, before + 10);
    EXPECT_GT(RedRowsAround(shown, area, after), area.height() / 2);
    // No red remains at the old column, so the old line was erased.
    EXPECT_EQ(RedRowsAround(shown, area, before), 0);
    // The rest of the rect still matches a full render, so the data under the old line was
    // restored.
    EXPECT_EQ(DifferingPixels(shown, t.Drawn(), area, after), 0);
}

TEST(StripChartPaint, TheCursorLineIsHiddenInPlotMode) {
    ShownTile t(StripChart::Mode::Cursor);
    t.chart->SetCursorIndex(25'000);
    // Switching to plot mode after placing the cursor must remove the line on the next replot.
    t.chart->SetToolBarMode(StripChart::Mode::Plot);
    t.chart->replot();
    const QRect area = t.chart->axisRect()->rect();
    EXPECT_EQ(RedRowsAround(t.Shown(), area, t.CursorPixel()), 0);
}

} // namespace
