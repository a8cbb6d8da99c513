#pragma once

// A strip chart on QCustomPlot: a value channel and two limit channels sharing one X index, further
// value channels of their own colour when asked for, X values given by the caller or by elapsed
// time, zoom and scroll by factors and spans, a cursor on a point index, a plot mode (the X axis
// follows the newest point) and a cursor mode. Points are never trimmed; with run compression a
// value equal to the two before it moves the latest point instead of adding one. With an opaque
// background the chart is drawn into one opaque buffer, copied onto the widget as it is, and the
// cursor line is painted over it, so that moving the cursor repaints without drawing the data
// again.

#include "recorder/QCustomPlotInclude.h"
#include "recorder/ValueRange.h"

#include <QElapsedTimer>
#include <QString>

#include <span>
#include <vector>

class ElidedTitle;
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
    // without points yet keeps the vector itself, unless it compresses runs.
    void AddIndexTimes(const QVector<QCPGraphData>& points, const ValueRange& values,
                       const LimitValues* limits = nullptr);
    // One time point for the value channels, values[c] to channel c (channels beyond the values
    // get none). A value that is not finite is a gap in its line; a channel without points yet
    // takes none for it. An x before the latest point of any channel is refused (false).
    bool AddTimePoint(double x, std::span<const double> values);
    // Seconds since the elapsed-time start (construction or ResetElapsedStartTime).
    double ElapsedNow() const;
    void ResetElapsedStartTime();
    void ClearData();
    // No data, plot mode, a new elapsed-time origin and the X axis back to [0, span].
    void Restart(double span);

    // A run of equal values (gaps included) is kept as its first and latest point: the line and
    // the value nearest any X stay those of every point. For live charts; off by default.
    bool RunCompression() const { return fRunCompression; }
    void SetRunCompression(bool on) { fRunCompression = on; }

    // Value channels: 0 is the one made with the chart; further ones are added with their pen.
    int ValueChannelCount() const { return static_cast<int>(fChannels.size()); }
    int AddValueChannel(const QColor& colour, int width);
    void SetValuePen(int channel, const QColor& colour, int width);
    EnvelopeGraph* ValueGraph(int channel) const;
    int ChannelPointCount(int channel) const;
    // The value of the channel's point nearest x (the line's reading at x); not a number without
    // points or in a gap.
    double ReadingAt(int channel, double x) const;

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
    // Where the cursor stands. With run compression the cursor is placed by X (clamped to the
    // points of all channels) and CursorIndex is channel 0's point nearest it.
    double CursorX() const;
    void SetCursorX(double x);

    // The whole title; a title wider than the chart is shown elided, whole in its tooltip.
    QString TitleText() const;
    QString ShownTitleText() const;
    void SetTitleText(const QString& text);
    void SetTitleFont(const QFont& font);

    // Background and text colours (the tile takes them from its palette).
    void SetColours(const QColor& background, const QColor& text);

Q_SIGNALS:
    void CursorChange();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void SyncRanges();
    void AppendLimit(QCPGraph* channel, double x, double value);
    void ExtendLimitLines(double x, const LimitValues* limits);
    bool CursorShown() const;
    void DrawCursorLine(QCPPainter& painter) const;
    // Adds the point, or moves the latest one over a run of equal values (run compression).
    void AppendValue(EnvelopeGraph* channel, double x, double value);
    double LatestKey() const;
    void ChoosePolylineDrawing();
    bool MoveCursorToPixel(const QMouseEvent* event);

    EnvelopeGraph* fValues = nullptr;
    std::vector<EnvelopeGraph*> fChannels;
    bool fRunCompression = false;
    double fCursorX = qQNaN(); // not placed yet
    ElidedTitle* fTitle = nullptr;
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
