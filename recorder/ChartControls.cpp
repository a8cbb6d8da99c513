/*
 * Builds the Y button column and the chart-over-X-row layout, and carries out the zoom and scroll
 * steps. The caller places the two layouts and wires the buttons with ConnectChartControls.
 * Zooming hands the focus back to the chart; scrolling moves by a tenth of the visible span.
 */
#include "recorder/ChartControls.h"

#include "recorder/StripChart.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

QToolButton* MakeButton(QWidget* owner, const QString& text, const char* name) {
    auto* b = new QToolButton(owner);
    b->setText(text);
    // Object names let findChild and style sheets reach each button.
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoRaise(true);
    return b;
}

} // namespace

ChartControls MakeChartControls(QWidget* owner, StripChart* chart) {
    ChartControls c;
    c.yColumn = new QVBoxLayout;
    c.up = MakeButton(owner, QStringLiteral("▲"), "UpDown1Up");
    c.down = MakeButton(owner, QStringLiteral("▼"), "UpDown1Down");
    c.yZoomIn = MakeButton(owner, QStringLiteral("+"), "SpeedButton2");
    c.yZoomOut = MakeButton(owner, QStringLiteral("−"), "SpeedButton1");
    for (QToolButton* b : {c.up, c.down, c.yZoomIn, c.yZoomOut})
        c.yColumn->addWidget(b);
    // The stretch keeps the Y buttons packed at the top.
    c.yColumn->addStretch();

    auto* xRow = new QHBoxLayout;
    c.xZoomOut = MakeButton(owner, QStringLiteral("−"), "SpeedButton13");
    c.xZoomIn = MakeButton(owner, QStringLiteral("+"), "SpeedButton9");
    c.left = MakeButton(owner, QStringLiteral("◀"), "updHorGraf01Left");
    c.right = MakeButton(owner, QStringLiteral("▶"), "updHorGraf01Right");
    // The leading stretch pushes the X buttons to the right end of the row.
    xRow->addStretch();
    for (QToolButton* b : {c.xZoomOut, c.xZoomIn, c.left, c.right})
        xRow->addWidget(b);

    c.chartColumn = new QVBoxLayout;
    // Stretch factor 1 gives the chart all the height the button row does not need.
    c.chartColumn->addWidget(chart, 1);
    c.chartColumn->addLayout(xRow);
    return c;
}

void ZoomChartX(StripChart& chart, double factor) {
    chart.ZoomXAxis(factor);
    chart.setFocus();
}

void ZoomChartY(StripChart& chart, double factor) {
    chart.ZoomYAxis(factor);
    chart.setFocus();
}

bool StepChartX(StripChart& chart, bool right) {
    const double span = chart.XAxisMax() - chart.XAxisMin();
    if (right) {
        // For example, an axis from 0 to 50 moves by 5.
        chart.ScrollXAxis(span / 10);
        return true;
    }
    // Only a minimum already below 0 is refused. From 0 one more left step still goes to −5, and
    // every further left step is refused.
    if (chart.XAxisMin() < 0)
        return false;
    chart.ScrollXAxis(-span / 10);
    return true;
}

void StepChartY(StripChart& chart, bool up) {
    const double span = chart.YAxisMax() - chart.YAxisMin();
    chart.ScrollYAxis(up ? span / 10 : -span / 10);
}
