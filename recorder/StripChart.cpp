/*
 * Keeps a chart's points in QCustomPlot graphs and draws them with a cursor line painted on top.
 * AddIndexTime, AddIndexTimes and AddTimePoint append points to the value graphs through
 * AppendValue, which folds runs when asked. They append limit points through ExtendLimitLines and
 * AppendLimit, widen fPending, set fFollowPending and queue a replot. SyncRanges applies that
 * pending state to the axes just before each replot and whenever the axes are read, zoomed or
 * scrolled, so adding a point never touches the axes. paintEvent copies the single opaque buffer
 * when it can, then draws the cursor line from fCursorIndex and fCursorX.
 */
#include "recorder/StripChart.h"

#include "data/ui_text/PlainToolTip.h"
#include "recorder/ElidedTitle.h"
#include "recorder/EnvelopeGraph.h"

#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QColor kValueColour(0x00, 0x80, 0x00);
const QColor kLimitColour(0xE4, 0xE8, 0x57);
const QColor kCursorColour(Qt::red);

// Equal values, gaps included.
bool SameValue(double a, double b) {
    // NaN compares unequal to itself, so two gaps are matched explicitly; this lets run
    // compression merge runs of gaps as well.
    return a == b || (std::isnan(a) && std::isnan(b));
}

// Index of the point whose key is nearest to x (the earlier one on a tie); -1 without points.
int NearestIndex(const QCPGraphDataContainer& points, double x) {
    if (points.isEmpty())
        return -1;
    const auto begin = points.constBegin();
    const auto end = points.constEnd();
    // The binary search relies on keys being sorted, which the adding methods keep by refusing a
    // smaller x. For keys 1, 2, 4 and x = 3 it lands on 4; then 3 - 2 <= 4 - 3 holds, so index 1
    // (key 2) is returned.
    auto it = std::lower_bound(begin, end, x,
                               [](const QCPGraphData& d, double key) { return d.key < key; });
    // x lies past the last key, so the last point is nearest.
    if (it == end)
        return static_cast<int>(points.size()) - 1;
    // The <= sends an exact tie to the earlier point.
    if (it != begin && x - (it - 1)->key <= it->key - x)
        --it;
    return static_cast<int>(it - begin);
}

// The chart's one paint buffer. Cleared with the chart's background when that is opaque, in
// place of transparency, it is copied onto the widget rather than blended, and nothing under the
// chart has to be painted first.
class OpaquePaintBuffer : public QCPPaintBufferPixmap {
public:
    using QCPPaintBufferPixmap::QCPPaintBufferPixmap;

    void clear(const QColor& colour) override {
        // Filling with the stored background instead of the colour asked leaves complete pixels,
        // so the buffer can be copied without blending.
        mBuffer.fill(fBackground.isValid() ? fBackground : colour);
    }
    // An invalid colour: cleared as asked (transparent).
    void SetBackground(const QColor& background) { fBackground = background; }
    // paintEvent takes its direct copy path only when this holds.
    bool Opaque() const { return fBackground.isValid(); }

private:
    QColor fBackground;
};

} // namespace

StripChart::StripChart(QWidget* parent) : QCustomPlot(parent) {
    // The origin of ElapsedNow, moved again by ResetElapsedStartTime and Restart.
    fElapsed.start();
    // Drawn as one polyline, not segment by segment: aliased segments each leave out their last
    // pixel, which would drop a column's extreme from the envelope.
    setPlottingHint(QCP::phFastPolylines, false);

    // The creation order fixes the channel constants: graph 0 is the value channel, 1 the upper
    // limit, 2 the lower limit.
    const char* names[] = {"Valor", "Max", "Min"};
    for (int i = 0; i < 3; ++i) {
        // The value channel is an EnvelopeGraph, kept in fValues; the two limit channels are plain
        // graphs from addGraph.
        QCPGraph* channel =
            i == kValueChannel ? fValues = new EnvelopeGraph(xAxis, yAxis) : addGraph();
        channel->setName(QString::fromLatin1(names[i]));
        channel->setAdaptiveSampling(true);
        channel->setPen(QPen(i == kValueChannel ? kValueColour : kLimitColour));
    }

    // Starting ranges. SyncRanges only shifts X and widens Y from here.
    xAxis->setRange(0, 10);
    yAxis->setRange(0, 1200);
    xAxis->setNumberFormat(QStringLiteral("f"));
    xAxis->setNumberPrecision(2);
    yAxis->setNumberFormat(QStringLiteral("f"));
    yAxis->setNumberPrecision(3);
    legend->setVisible(false);

    // A new top row of the layout holds the title above the axis rect.
    plotLayout()->insertRow(0);
    fTitle = new ElidedTitle(this, QString());
    plotLayout()->addElement(0, 0, fTitle);

    // Far more points than pixels: aliased lines draw many times faster, and the envelope keeps
    // every column's extremes.
    fValues->setAntialiased(false);

    // fChannels[0] is the value channel, so the channel numbers of AddTimePoint, ValueGraph and
    // ReadingAt start there; the limit graphs are never in fChannels.
    fChannels.push_back(fValues);

    // Every layer in one buffer (see OpaquePaintBuffer); the cursor line is painted over it.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    // The single buffer replaces QCustomPlot's own. In logical mode the overlay layer has no
    // buffer of its own and draws into this one.
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
        new OpaquePaintBuffer(viewport().size(), mBufferDevicePixelRatio)));

    // The axes follow new points only when the chart is about to be drawn or asked for them, so
    // that adding a point stays cheap.
    connect(this, &QCustomPlot::beforeReplot, this, &StripChart::SyncRanges);
}

bool StripChart::AddIndexTime(double x, double value, const LimitValues* limits) {
    // Order is checked against channel 0 alone, whereas AddTimePoint checks the latest key of
    // every channel.
    const auto points = graph(kValueChannel)->data();
    if (std::isnan(x) || (!points->isEmpty() && x < (points->constEnd() - 1)->key))
        return false;
    AppendValue(fValues, x, value);
    ExtendLimitLines(x, limits);
    // fPending gathers values since the last SyncRanges so the Y axis can take them in. The queued
    // replot lets many calls merge into one draw.
    fPending.Take(value);
    fFollowPending = true;
    replot(rpQueuedReplot);
    return true;
}

void StripChart::AddIndexTimes(const QVector<QCPGraphData>& batch, const ValueRange& values,
                               const LimitValues* limits) {
    if (batch.isEmpty())
        return;
    const auto points = graph(kValueChannel)->data();
    // Run compression compares each point with the two before it, so the batch goes through
    // AppendValue one point at a time.
    if (fRunCompression) {
        for (const QCPGraphData& p : batch)
            AppendValue(fValues, p.key, p.value);
    } else if (points->isEmpty()) {
        points->set(batch, true); // shares the vector, no copy
    } else {
        // QCPDataContainer::add(QVector) would put a batch of keys equal to the first point's
        // before it.
        for (const QCPGraphData& p : batch)
            points->add(p);
    }
    // One LimitValues covers the whole batch, so limit points at its first and last key draw the
    // same flat lines as one point per key would.
    ExtendLimitLines(batch.constFirst().key, limits);
    if (batch.size() > 1)
        ExtendLimitLines(batch.constLast().key, limits);
    // The range the caller gives is taken as is; the batch is not scanned for it.
    fPending.Take(values);
    fFollowPending = true;
    replot(rpQueuedReplot);
}

bool StripChart::AddTimePoint(double x, std::span<const double> values) {
    // Comparing with the latest key of all channels keeps every channel's keys in order.
    if (std::isnan(x) || x < LatestKey())
        return false;
    // Values beyond the channel count are ignored; channels beyond the values get no point at x.
    const std::size_t n = std::min(values.size(), fChannels.size());
    for (std::size_t c = 0; c < n; ++c) {
        EnvelopeGraph* channel = fChannels[c];
        double v = values[c];
        // Infinities become NaN gaps too. A gap that would be a channel's first point is skipped,
        // so no line starts with one.
        if (!std::isfinite(v)) {
            if (channel->data()->isEmpty())
                continue;
            v = qQNaN();
        }
        AppendValue(channel, x, v);
        fPending.Take(v);
    }
    // A point without limits closes any open limit run, so the next limited point starts after a
    // gap.
    ExtendLimitLines(x, nullptr);
    fFollowPending = true;
    replot(rpQueuedReplot);
    return true;
}

void StripChart::AppendValue(EnvelopeGraph* channel, double x, double value) {
    const auto points = channel->data();
    // Two earlier points are needed: the run's first point stays fixed and only its latest one
    // slides. Example: with points of value 5 at x = 3 and x = 4, another 5 at x = 9 moves the
    // second point to x = 9 instead of adding a third.
    if (fRunCompression && points->size() >= 2) {
        auto last = points->end() - 1;
        if (SameValue(last->value, value) && SameValue((last - 1)->value, value)) {
            last->key = x;
            return;
        }
    }
    points->add(QCPGraphData(x, value));
}

double StripChart::LatestKey() const {
    // Stays -infinity when no channel has points. AddTimePoint then accepts any x, and CursorShown
    // and SyncRanges test for it.
    double latest = -std::numeric_limits<double>::infinity();
    for (const EnvelopeGraph* channel : fChannels)
        if (!channel->data()->isEmpty())
            latest = std::max(latest, (channel->data()->constEnd() - 1)->key);
    return latest;
}

int StripChart::AddValueChannel(const QColor& colour, int width) {
    auto* channel = new EnvelopeGraph(xAxis, yAxis);
    // The suffix is the new channel's index, so the first added channel is named Valor1.
    channel->setName(QStringLiteral("Valor%1").arg(fChannels.size()));
    channel->setAdaptiveSampling(true);
    channel->setAntialiased(false);
    channel->setPen(QPen(colour, width));
    fChannels.push_back(channel);
    // Every pen is checked again, because one thin pen must turn the wide-pen hint off.
    ChoosePolylineDrawing();
    replot(rpQueuedReplot);
    return static_cast<int>(fChannels.size()) - 1;
}

void StripChart::SetValuePen(int channel, const QColor& colour, int width) {
    if (EnvelopeGraph* g = ValueGraph(channel)) {
        g->setPen(QPen(colour, width));
        ChoosePolylineDrawing();
        replot(rpQueuedReplot);
    }
}

void StripChart::ChoosePolylineDrawing() {
    // A wide pen strokes a polyline as one outline, whose filling costs grow with the crossings
    // of a dense envelope (hundreds of milliseconds with an hour in view); drawn segment by
    // segment it stays cheap, and its square caps lose no pixel.
    bool wide = true;
    // The hint is on only when every channel's pen is wider than one pixel; a single one-pixel pen
    // turns it off for all channels.
    for (const EnvelopeGraph* channel : fChannels)
        wide = wide && channel->pen().widthF() > 1;
    setPlottingHint(QCP::phFastPolylines, wide);
}

EnvelopeGraph* StripChart::ValueGraph(int channel) const {
    // Out-of-range channel numbers give nullptr, which every caller here checks.
    if (channel < 0 || channel >= ValueChannelCount())
        return nullptr;
    return fChannels[static_cast<std::size_t>(channel)];
}

int StripChart::ChannelPointCount(int channel) const {
    const EnvelopeGraph* g = ValueGraph(channel);
    return g ? g->data()->size() : 0;
}

double StripChart::ReadingAt(int channel, double x) const {
    const EnvelopeGraph* g = ValueGraph(channel);
    // An empty channel gives -1 and so NaN; a gap point nearest x yields its own NaN value.
    const int index = g ? NearestIndex(*g->data(), x) : -1;
    return index < 0 ? qQNaN() : g->data()->at(index)->value;
}

void StripChart::ExtendLimitLines(double x, const LimitValues* limits) {
    // Points without limits end the run, so the next limited point is preceded by a NaN gap.
    if (!limits) {
        fLimitRunOpen = false;
        return;
    }
    if (!fLimitRunOpen) {
        // A gap in the limit lines where points came without limits.
        for (int ch : {kUpperChannel, kLowerChannel})
            if (!graph(ch)->data()->isEmpty())
                graph(ch)->data()->add(QCPGraphData(x, qQNaN()));
    }
    AppendLimit(graph(kUpperChannel), x, limits->upper);
    AppendLimit(graph(kLowerChannel), x, limits->lower);
    // It is set after AppendLimit, so the first point of a new run is always added, never folded.
    fLimitRunOpen = true;
}

void StripChart::AppendLimit(QCPGraph* channel, double x, double value) {
    const auto points = channel->data();
    const int n = points->size();
    if (fLimitRunOpen && n >= 2) {
        auto last = points->end() - 1;
        // Plain == here: a NaN limit never joins a run, unlike values compared with SameValue.
        if (last->value == value && (last - 1)->value == value) {
            last->key = x;
            return;
        }
    }
    points->add(QCPGraphData(x, value));
}

double StripChart::ElapsedNow() const {
    // nsecsElapsed counts nanoseconds; dividing by 1e9 gives seconds.
    return static_cast<double>(fElapsed.nsecsElapsed()) / 1e9;
}

void StripChart::ResetElapsedStartTime() {
    fElapsed.restart();
}

void StripChart::ClearData() {
    // This clears every graph, including the limit channels.
    for (int ch = 0; ch < graphCount(); ++ch)
        graph(ch)->data()->clear();
    for (EnvelopeGraph* channel : fChannels)
        channel->InvalidateEnvelope();
    fLimitRunOpen = false;
    fPending = {};
    fFollowPending = false;
    // The cursor goes back to index 0 and is not placed; the mode and X range stay as they are,
    // and Restart resets those.
    fCursorIndex = 0;
    fCursorX = qQNaN();
    replot(rpQueuedReplot);
}

void StripChart::Restart(double span) {
    // Clearing first matters: old keys would be ahead of the new elapsed time, and AddIndexTime
    // would refuse the new points.
    ClearData();
    fMode = Mode::Plot;
    ResetElapsedStartTime();
    xAxis->setRange(0, span);
    replot(rpQueuedReplot);
}

int StripChart::PointCount() const {
    // Only channel 0 is counted; XAt, ValueAt and the cursor index all refer to its points.
    return graph(kValueChannel)->data()->size();
}

double StripChart::XAt(int index) const {
    if (index < 0 || index >= PointCount())
        return qQNaN();
    return graph(kValueChannel)->data()->at(index)->key;
}

double StripChart::ValueAt(int index) const {
    if (index < 0 || index >= PointCount())
        return qQNaN();
    return graph(kValueChannel)->data()->at(index)->value;
}

int StripChart::IndexNearest(double x) const {
    return NearestIndex(*graph(kValueChannel)->data(), x);
}

double StripChart::XAxisMin() {
    // Syncing first makes the returned range include points added since the last replot.
    SyncRanges();
    return xAxis->range().lower;
}

double StripChart::XAxisMax() {
    SyncRanges();
    return xAxis->range().upper;
}

double StripChart::YAxisMin() {
    SyncRanges();
    return yAxis->range().lower;
}

double StripChart::YAxisMax() {
    SyncRanges();
    return yAxis->range().upper;
}

void StripChart::SetYAxisRange(double lower, double upper) {
    SyncRanges();
    yAxis->setRange(lower, upper);
    replot(rpQueuedReplot);
}

void StripChart::ZoomXAxis(double factor) {
    SyncRanges();
    // The span is scaled around its centre: factor 2 on [0, 10] gives [-5, 15].
    xAxis->scaleRange(factor, xAxis->range().center());
    replot(rpQueuedReplot);
}

void StripChart::ZoomYAxis(double factor) {
    SyncRanges();
    yAxis->scaleRange(factor, yAxis->range().center());
    replot(rpQueuedReplot);
}

void StripChart::ScrollXAxis(double delta) {
    SyncRanges();
    xAxis->moveRange(delta);
    replot(rpQueuedReplot);
}

void StripChart::ScrollYAxis(double delta) {
    SyncRanges();
    yAxis->moveRange(delta);
    replot(rpQueuedReplot);
}

void StripChart::SetToolBarMode(Mode mode) {
    SyncRanges();
    // Syncing before the switch applies any pending follow under the old mode; outside plot mode
    // the X axis stops following.
    fMode = mode;
    replot(rpQueuedReplot);
}

void StripChart::SetCursorIndex(int index) {
    const int count = PointCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    // Under run compression an unplaced cursor still goes on with the same index, so fCursorX gets
    // set.
    if (index == fCursorIndex && !(fRunCompression && std::isnan(fCursorX)))
        return;
    fCursorIndex = index;
    // The X is recorded too, since CursorX reads fCursorX under run compression.
    fCursorX = XAt(index);
    if (CursorShown())
        update(); // the line only: the data stays as drawn
    Q_EMIT CursorChange();
}

double StripChart::CursorX() const {
    // Under run compression the cursor stands where it was put, which may lie between channel 0's
    // points.
    return fRunCompression ? fCursorX : XAt(fCursorIndex);
}

void StripChart::SetCursorX(double x) {
    // This finds the earliest key of all channels; it stays +infinity when none has points, and
    // the call then does nothing.
    double first = std::numeric_limits<double>::infinity();
    for (const EnvelopeGraph* channel : fChannels)
        if (!channel->data()->isEmpty())
            first = std::min(first, channel->data()->constBegin()->key);
    if (std::isinf(first) || std::isnan(x))
        return;
    // Example: with points from x = 2 to x = 8, x = 10 places the cursor at 8.
    x = std::clamp(x, first, LatestKey());
    if (x == fCursorX) // a cursor not placed yet (not a number) always moves
        return;
    fCursorX = x;
    // Channel 0 may be empty while other channels have points; IndexNearest then gives -1, held at
    // 0.
    fCursorIndex = std::max(0, IndexNearest(x));
    if (CursorShown())
        update();
    Q_EMIT CursorChange();
}

bool StripChart::CursorShown() const {
    if (fMode != Mode::Cursor)
        return false;
    // Placed by X, the cursor shows once any channel has points; placed by index, it needs a point
    // of channel 0 at that index.
    return fRunCompression ? LatestKey() > -std::numeric_limits<double>::infinity()
                           : fCursorIndex < PointCount();
}

void StripChart::DrawCursorLine(QCPPainter& painter) const {
    if (!CursorShown())
        return;
    const QRect area = axisRect()->rect();
    const double x = xAxis->coordToPixel(CursorX());
    // Beyond the axis rect no line is drawn. QRect::right() is one pixel short of the edge, hence
    // the + 1.
    if (!std::isfinite(x) || x < area.left() || x > area.right() + 1)
        return;
    painter.setClipRect(area);
    painter.setAntialiasing(true); // as the chart's items are drawn
    painter.setPen(QPen(kCursorColour, 1));
    painter.drawLine(QLineF(x, area.top(), x, area.bottom() + 1));
}

void StripChart::paintEvent(QPaintEvent* event) {
    // Only the chart's own buffer type qualifies for the direct copy.
    const auto* buffer = mPaintBuffers.isEmpty()
                             ? nullptr
                             : dynamic_cast<const OpaquePaintBuffer*>(mPaintBuffers.first().data());
    // A changed pixel ratio is the base class's to handle (it reallocates and replots).
    if (buffer != nullptr && buffer->Opaque() &&
        qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) {
        QCPPainter painter(this);
        // This copies the buffer as it was at the last replot, so a cursor move, which only calls
        // update(), repaints the line without drawing the data again.
        buffer->draw(&painter);
    } else {
        QCustomPlot::paintEvent(event);
    }
    // The cursor line goes over either path, straight onto the widget and never into the buffer.
    QCPPainter painter(this);
    DrawCursorLine(painter);
}

QString StripChart::TitleText() const {
    return fTitle->text();
}

QString StripChart::ShownTitleText() const {
    return fTitle->ShownText();
}

bool StripChart::event(QEvent* event) {
    if (event->type() != QEvent::ToolTip)
        return QCustomPlot::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const QRect title = fTitle->outerRect();
    // The tip shows only while the title is elided, and it stays while the pointer is inside the
    // title's rect.
    if (title.contains(help->pos()) && ShownTitleText() != TitleText())
        QToolTip::showText(help->globalPos(), PlainToolTip(TitleText()), this, title);
    else
        QToolTip::hideText();
    // Tooltip events are consumed here in every case.
    return true;
}

void StripChart::SetTitleText(const QString& text) {
    fTitle->setText(text);
    replot(rpQueuedReplot);
}

void StripChart::SetTitleFont(const QFont& font) {
    fTitle->setFont(font);
    replot(rpQueuedReplot);
}

void StripChart::SetColours(const QColor& background, const QColor& text) {
    // An invalid or translucent background is not opaque: the buffer then clears as asked, and the
    // axis rect paints the brush.
    const bool opaque = background.isValid() && background.alpha() == 255;
    setBackground(background);
    // An opaque background is the buffer's own colour: filling the axis rect again would change
    // no pixel.
    axisRect()->setBackground(opaque ? QBrush(Qt::NoBrush) : QBrush(background));
    // With WA_OpaquePaintEvent, Qt skips painting what lies under the widget, since an opaque
    // chart covers every pixel.
    setAttribute(Qt::WA_OpaquePaintEvent, opaque);
    for (const auto& buffer : std::as_const(mPaintBuffers))
        if (auto* own = dynamic_cast<OpaquePaintBuffer*>(buffer.data()))
            own->SetBackground(opaque ? background : QColor());
    for (QCPAxis* axis : {xAxis, yAxis}) {
        axis->setTickLabelColor(text);
        axis->setLabelColor(text);
    }
    fTitle->setTextColor(text);
    replot(rpQueuedReplot);
}

void StripChart::SyncRanges() {
    const double last = LatestKey();
    // X follows only in plot mode after new points, keeping its span: a range of [0, 10] with the
    // newest key at 12 becomes [2, 12]. A newest point already in view leaves the range unchanged.
    if (fFollowPending && fMode == Mode::Plot && std::isfinite(last)) {
        const QCPRange x = xAxis->range();
        if (last > x.upper)
            xAxis->setRange(last - x.size(), last);
    }
    // It is cleared in cursor mode too, so points added meanwhile do not make the axis jump on a
    // return to plot mode.
    fFollowPending = false;

    if (fPending.any) {
        const ValueRange pending = std::exchange(fPending, {});
        const QCPRange y = yAxis->range();
        // The Y axis only grows, and each widened side gets a margin of a twentieth of the new
        // span. Example: with [0, 1200] and values up to 1300, the span is 1300, the margin 65 and
        // the range [0, 1365].
        if (pending.low < y.lower || pending.high > y.upper) {
            const double lower = std::min(y.lower, pending.low);
            const double upper = std::max(y.upper, pending.high);
            const double margin = (upper - lower) / 20;
            yAxis->setRange(pending.low < y.lower ? lower - margin : lower,
                            pending.high > y.upper ? upper + margin : upper);
        }
    }
}

bool StripChart::MoveCursorToPixel(const QMouseEvent* event) {
    // False hands the event to the base class; true means the press or drag moved the cursor.
    if (fMode != Mode::Cursor || !(event->buttons() & Qt::LeftButton))
        return false;
    if (fRunCompression) {
        SetCursorX(xAxis->pixelToCoord(event->position().x()));
        return true;
    }
    const int index = IndexNearest(xAxis->pixelToCoord(event->position().x()));
    // An empty channel 0 gives -1: the cursor stays put, but the event is still consumed.
    if (index >= 0)
        SetCursorIndex(index);
    return true;
}

void StripChart::mousePressEvent(QMouseEvent* event) {
    if (!MoveCursorToPixel(event))
        QCustomPlot::mousePressEvent(event);
}

void StripChart::mouseMoveEvent(QMouseEvent* event) {
    if (!MoveCursorToPixel(event))
        QCustomPlot::mouseMoveEvent(event);
}
