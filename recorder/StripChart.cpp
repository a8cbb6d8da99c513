#include "recorder/StripChart.h"

#include "recorder/EnvelopeGraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QColor kValueColour(0x00, 0x80, 0x00);
const QColor kLimitColour(0xE4, 0xE8, 0x57);

} // namespace

StripChart::StripChart(QWidget* parent) : QCustomPlot(parent) {
    fElapsed.start();
    setPlottingHint(QCP::phFastPolylines, true);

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

    fCursorLine = new QCPItemStraightLine(this);
    fCursorLine->setPen(QPen(Qt::red));
    fCursorLine->setVisible(false);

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
    NoteValue(value);
    fFollowPending = true;
    replot(rpQueuedReplot);
    return true;
}

void StripChart::AddIndexTimes(const QVector<QCPGraphData>& batch, const LimitValues* limits) {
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
    for (const QCPGraphData& p : batch)
        NoteValue(p.value);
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

void StripChart::NoteValue(double value) {
    if (!std::isfinite(value))
        return;
    if (!fRangePending) {
        fPendingLow = value;
        fPendingHigh = value;
        fRangePending = true;
    } else {
        fPendingLow = std::min(fPendingLow, value);
        fPendingHigh = std::max(fPendingHigh, value);
    }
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
    fRangePending = false;
    fFollowPending = false;
    fCursorIndex = 0;
    PlaceCursorLine();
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
    PlaceCursorLine();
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
    PlaceCursorLine();
    replot(rpQueuedReplot);
    Q_EMIT CursorChange();
}

void StripChart::PlaceCursorLine() {
    const bool shown = fMode == Mode::Cursor && fCursorIndex < PointCount();
    fCursorLine->setVisible(shown);
    if (shown) {
        const double x = XAt(fCursorIndex);
        fCursorLine->point1->setCoords(x, 0);
        fCursorLine->point2->setCoords(x, 1);
    }
}

QString StripChart::TitleText() const {
    return fTitle->text();
}

void StripChart::SetTitleText(const QString& text) {
    fTitle->setText(text);
    replot(rpQueuedReplot);
}

void StripChart::SetColours(const QColor& background, const QColor& text) {
    setBackground(background);
    axisRect()->setBackground(background);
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

    if (fRangePending) {
        fRangePending = false;
        const QCPRange y = yAxis->range();
        if (fPendingLow < y.lower || fPendingHigh > y.upper) {
            const double lower = std::min(y.lower, fPendingLow);
            const double upper = std::max(y.upper, fPendingHigh);
            const double margin = (upper - lower) / 20;
            yAxis->setRange(fPendingLow < y.lower ? lower - margin : lower,
                            fPendingHigh > y.upper ? upper + margin : upper);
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
