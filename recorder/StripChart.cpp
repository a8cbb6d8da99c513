#include "recorder/StripChart.h"

#include "recorder/EnvelopeGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace {

const QColor kValueColour(0x00, 0x80, 0x00);
const QColor kLimitColour(0xE4, 0xE8, 0x57);
const QColor kCursorColour(Qt::red);

// The chart's one paint buffer. Cleared with the chart's background when that is opaque, in
// place of transparency, it is copied onto the widget rather than blended, and nothing under the
// chart has to be painted first.
class OpaquePaintBuffer : public QCPPaintBufferPixmap {
public:
    using QCPPaintBufferPixmap::QCPPaintBufferPixmap;

    void clear(const QColor& colour) override {
        mBuffer.fill(fBackground.isValid() ? fBackground : colour);
    }
    // An invalid colour: cleared as asked (transparent).
    void SetBackground(const QColor& background) { fBackground = background; }
    bool Opaque() const { return fBackground.isValid(); }

private:
    QColor fBackground;
};

} // namespace

StripChart::StripChart(QWidget* parent) : QCustomPlot(parent) {
    fElapsed.start();
    // Drawn as one polyline, not segment by segment: aliased segments each leave out their last
    // pixel, which would drop a column's extreme from the envelope.
    setPlottingHint(QCP::phFastPolylines, false);

    const char* names[] = {"Valor", "Max", "Min"};
    for (int i = 0; i < 3; ++i) {
        QCPGraph* channel =
            i == kValueChannel ? fValues = new EnvelopeGraph(xAxis, yAxis) : addGraph();
        channel->setName(QString::fromLatin1(names[i]));
        channel->setAdaptiveSampling(true);
        channel->setPen(QPen(i == kValueChannel ? kValueColour : kLimitColour));
    }

    xAxis->setRange(0, 10);
    yAxis->setRange(0, 1200);
    xAxis->setNumberFormat(QStringLiteral("f"));
    xAxis->setNumberPrecision(2);
    yAxis->setNumberFormat(QStringLiteral("f"));
    yAxis->setNumberPrecision(3);
    legend->setVisible(false);

    plotLayout()->insertRow(0);
    fTitle = new QCPTextElement(this, QString());
    plotLayout()->addElement(0, 0, fTitle);

    // Far more points than pixels: aliased lines draw many times faster, and the envelope keeps
    // every column's extremes.
    fValues->setAntialiased(false);

    // Every layer in one buffer (see OpaquePaintBuffer); the cursor line is painted over it.
    layer(QStringLiteral("overlay"))->setMode(QCPLayer::lmLogical);
    mPaintBuffers.clear();
    mPaintBuffers.append(QSharedPointer<QCPAbstractPaintBuffer>(
        new OpaquePaintBuffer(viewport().size(), mBufferDevicePixelRatio)));

    // The axes follow new points only when the chart is about to be drawn or asked for them, so
    // that adding a point stays cheap.
    connect(this, &QCustomPlot::beforeReplot, this, &StripChart::SyncRanges);
}

bool StripChart::AddIndexTime(double x, double value, const LimitValues* limits) {
    const auto points = graph(kValueChannel)->data();
    if (std::isnan(x) || (!points->isEmpty() && x < (points->constEnd() - 1)->key))
        return false;
    points->add(QCPGraphData(x, value));
    ExtendLimitLines(x, limits);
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
    if (points->isEmpty()) {
        points->set(batch, true); // shares the vector, no copy
    } else {
        // QCPDataContainer::add(QVector) would put a batch of keys equal to the first point's
        // before it.
        for (const QCPGraphData& p : batch)
            points->add(p);
    }
    ExtendLimitLines(batch.constFirst().key, limits);
    if (batch.size() > 1)
        ExtendLimitLines(batch.constLast().key, limits);
    fPending.Take(values);
    fFollowPending = true;
    replot(rpQueuedReplot);
}

void StripChart::ExtendLimitLines(double x, const LimitValues* limits) {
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
    fLimitRunOpen = true;
}

void StripChart::AppendLimit(QCPGraph* channel, double x, double value) {
    const auto points = channel->data();
    const int n = points->size();
    if (fLimitRunOpen && n >= 2) {
        auto last = points->end() - 1;
        if (last->value == value && (last - 1)->value == value) {
            last->key = x;
            return;
        }
    }
    points->add(QCPGraphData(x, value));
}

double StripChart::ElapsedNow() const {
    return static_cast<double>(fElapsed.nsecsElapsed()) / 1e9;
}

void StripChart::ResetElapsedStartTime() {
    fElapsed.restart();
}

void StripChart::ClearData() {
    for (int ch = 0; ch < graphCount(); ++ch)
        graph(ch)->data()->clear();
    fValues->InvalidateEnvelope();
    fLimitRunOpen = false;
    fPending = {};
    fFollowPending = false;
    fCursorIndex = 0;
    replot(rpQueuedReplot);
}

int StripChart::PointCount() const {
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
    const auto points = graph(kValueChannel)->data();
    if (points->isEmpty())
        return -1;
    const auto begin = points->constBegin();
    const auto end = points->constEnd();
    auto it = std::lower_bound(begin, end, x,
                               [](const QCPGraphData& d, double key) { return d.key < key; });
    if (it == end)
        return PointCount() - 1;
    if (it != begin && x - (it - 1)->key <= it->key - x)
        --it;
    return static_cast<int>(it - begin);
}

double StripChart::XAxisMin() {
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
    fMode = mode;
    replot(rpQueuedReplot);
}

void StripChart::SetCursorIndex(int index) {
    const int count = PointCount();
    if (count == 0)
        return;
    index = std::clamp(index, 0, count - 1);
    if (index == fCursorIndex)
        return;
    fCursorIndex = index;
    if (CursorShown())
        update(); // the line only: the data stays as drawn
    Q_EMIT CursorChange();
}

bool StripChart::CursorShown() const {
    return fMode == Mode::Cursor && fCursorIndex < PointCount();
}

void StripChart::DrawCursorLine(QCPPainter& painter) const {
    if (!CursorShown())
        return;
    const QRect area = axisRect()->rect();
    const double x = xAxis->coordToPixel(XAt(fCursorIndex));
    if (x < area.left() || x > area.right() + 1)
        return;
    painter.setClipRect(area);
    painter.setAntialiasing(true); // as the chart's items are drawn
    painter.setPen(QPen(kCursorColour, 1));
    painter.drawLine(QLineF(x, area.top(), x, area.bottom() + 1));
}

void StripChart::paintEvent(QPaintEvent* event) {
    const auto* buffer = mPaintBuffers.isEmpty()
                             ? nullptr
                             : dynamic_cast<const OpaquePaintBuffer*>(mPaintBuffers.first().data());
    // A changed pixel ratio is the base class's to handle (it reallocates and replots).
    if (buffer != nullptr && buffer->Opaque() &&
        qFuzzyCompare(bufferDevicePixelRatio(), devicePixelRatioF())) {
        QCPPainter painter(this);
        buffer->draw(&painter);
    } else {
        QCustomPlot::paintEvent(event);
    }
    QCPPainter painter(this);
    DrawCursorLine(painter);
}

QString StripChart::TitleText() const {
    return fTitle->text();
}

void StripChart::SetTitleText(const QString& text) {
    fTitle->setText(text);
    replot(rpQueuedReplot);
}

void StripChart::SetColours(const QColor& background, const QColor& text) {
    const bool opaque = background.isValid() && background.alpha() == 255;
    setBackground(background);
    // An opaque background is the buffer's own colour: filling the axis rect again would change
    // no pixel.
    axisRect()->setBackground(opaque ? QBrush(Qt::NoBrush) : QBrush(background));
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
    if (fFollowPending && fMode == Mode::Plot && PointCount() > 0) {
        const double last = XAt(PointCount() - 1);
        const QCPRange x = xAxis->range();
        if (last > x.upper)
            xAxis->setRange(last - x.size(), last);
    }
    fFollowPending = false;

    if (fPending.any) {
        const ValueRange pending = std::exchange(fPending, {});
        const QCPRange y = yAxis->range();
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
    if (fMode != Mode::Cursor || !(event->buttons() & Qt::LeftButton))
        return false;
    const int index = IndexNearest(xAxis->pixelToCoord(event->position().x()));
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
