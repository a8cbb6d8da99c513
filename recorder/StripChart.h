#pragma once

// A strip chart of one parameter on QCustomPlot: a value channel and two limit channels sharing one
// X index, X values given by the caller or by elapsed time, zoom and scroll by factors and spans, a
// cursor on a point index, a plot mode (the X axis follows the newest point) and a cursor mode.
// Points are never trimmed. With an opaque background the chart is drawn into one opaque buffer,
// copied onto the widget as it is, and the cursor line is painted over it, so that moving the
// cursor repaints without drawing the data again.

#include "recorder/QCustomPlotInclude.h"
#include "recorder/ValueRange.h"

#include <QElapsedTimer>
#include <QString>

class EnvelopeGraph;

class StripChart : public QCustomPlot {
    Q_OBJECT
public:
    enum class Mode { Plot, Cursor };
    struct LimitValues {
        double upper = 0;
        double lower = 0;
    };

    static constexpr int kValueChannel = 0;
    static constexpr int kUpperChannel = 1;
    static constexpr int kLowerChannel = 2;

    explicit StripChart(QWidget* parent = nullptr);

    // Adds one point at x. X values must not decrease (equal ones are allowed): a smaller x is
    // refused and false returned. With limits, the limit channels get their values at x too.
    bool AddIndexTime(double x, double value, const LimitValues* limits = nullptr);
    // Adds many points at once. The caller hands them sorted by X, none before the last point,
    // with the range of their values; values that are not finite are drawn as gaps. A chart
    // without points yet keeps the vector itself.
    void AddIndexTimes(const QVector<QCPGraphData>& points, const ValueRange& values,
                       const LimitValues* limits = nullptr);
    // Seconds since the elapsed-time start (construction or ResetElapsedStartTime).
    double ElapsedNow() const;
    void ResetElapsedStartTime();
    void ClearData();

    int PointCount() const;
    double XAt(int index) const;
    double ValueAt(int index) const;
    // Index of the point whose X is nearest to x; -1 without points.
    int IndexNearest(double x) const;

    double XAxisMin();
    double XAxisMax();
    double YAxisMin();
    double YAxisMax();
    void SetYAxisRange(double lower, double upper);
    // Multiplies the span by factor, keeping the centre.
    void ZoomXAxis(double factor);
    void ZoomYAxis(double factor);
    void ScrollXAxis(double delta);
    void ScrollYAxis(double delta);

    Mode ToolBarMode() const { return fMode; }
    void SetToolBarMode(Mode mode);

    int CursorIndex() const { return fCursorIndex; }
    // Clamped to the points present; a change raises CursorChange, setting the same index does not.
    void SetCursorIndex(int index);

    QString TitleText() const;
    void SetTitleText(const QString& text);

    // Background and text colours (the tile takes them from its palette).
    void SetColours(const QColor& background, const QColor& text);

Q_SIGNALS:
    void CursorChange();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void SyncRanges();
    void AppendLimit(QCPGraph* channel, double x, double value);
    void ExtendLimitLines(double x, const LimitValues* limits);
    bool CursorShown() const;
    void DrawCursorLine(QCPPainter& painter) const;
    bool MoveCursorToPixel(const QMouseEvent* event);

    EnvelopeGraph* fValues = nullptr;
    QCPTextElement* fTitle = nullptr;
    QColor fBackground;
    QElapsedTimer fElapsed;
    Mode fMode = Mode::Plot;
    int fCursorIndex = 0;
    // Points added since the axes were last brought up to date: the X axis to follow them (plot
    // mode), the Y axis to take in their values.
    bool fFollowPending = false;
    ValueRange fPending;
    // The limit channels hold a run of equal values as its first and latest point only.
    bool fLimitRunOpen = false;
};
