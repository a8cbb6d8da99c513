#pragma once

// The zoom and scroll controls of a strip chart: a column ▲ ▼ + − for the Y axis beside it, and
// a row − + ◀ ▶ for the X axis under it; and the steps those buttons take.

#include <QObject>
#include <QToolButton>

class QVBoxLayout;
class QWidget;
class StripChart;

struct ChartControls {
    // The Y buttons over a stretch.
    QVBoxLayout* yColumn = nullptr;
    // The chart over the row of X buttons.
    QVBoxLayout* chartColumn = nullptr;
    QToolButton* up = nullptr;
    QToolButton* down = nullptr;
    QToolButton* yZoomIn = nullptr;
    QToolButton* yZoomOut = nullptr;
    QToolButton* xZoomOut = nullptr;
    QToolButton* xZoomIn = nullptr;
    QToolButton* left = nullptr;
    QToolButton* right = nullptr;
};

// The buttons are owner's children, named UpDown1Up, UpDown1Down, SpeedButton2, SpeedButton1,
// SpeedButton13, SpeedButton9, updHorGraf01Left and updHorGraf01Right.
ChartControls MakeChartControls(QWidget* owner, StripChart* chart);

// Connects the buttons to a chart frame's zoom and scroll slots.
template <class Frame> void ConnectChartControls(const ChartControls& c, Frame* frame) {
    using Arrow = typename Frame::Arrow;
    QObject::connect(c.xZoomIn, &QToolButton::clicked, frame, &Frame::SpeedButton9Click);
    QObject::connect(c.xZoomOut, &QToolButton::clicked, frame, &Frame::SpeedButton13Click);
    QObject::connect(c.yZoomOut, &QToolButton::clicked, frame, &Frame::SpeedButton1Click);
    QObject::connect(c.yZoomIn, &QToolButton::clicked, frame, &Frame::SpeedButton2Click);
    QObject::connect(c.left, &QToolButton::clicked, frame,
                     [frame] { frame->updHorGraf01Click(Arrow::Left); });
    QObject::connect(c.right, &QToolButton::clicked, frame,
                     [frame] { frame->updHorGraf01Click(Arrow::Right); });
    QObject::connect(c.up, &QToolButton::clicked, frame,
                     [frame] { frame->UpDown1Click(Arrow::Up); });
    QObject::connect(c.down, &QToolButton::clicked, frame,
                     [frame] { frame->UpDown1Click(Arrow::Down); });
}

// Zoom by factor; the chart takes the focus.
void ZoomChartX(StripChart& chart, double factor);
void ZoomChartY(StripChart& chart, double factor);
// A tenth of the span to the right, or to the left unless the axis already begins below 0.
// False when refused.
bool StepChartX(StripChart& chart, bool right);
// A tenth of the span up or down.
void StepChartY(StripChart& chart, bool up);
