/*
 * Builds a frame with one StripChart, a column of captioned value displays beside it and the
 * chart's zoom and scroll controls, and feeds the chart from single values, batches or a timer.
 * AddValue, AddValueNow and the timer lead to AddPoint, and AddValues leads to AddPoints. Both do
 * nothing while frozen, pass the limit band when LimitBand() holds, widen fRunning and record the
 * current value. The displays are then refreshed once from a zero-delay timer. SetMax and SetMin
 * show the limits and set the Y axis around them, and button handlers zoom or step the chart, some
 * also posting a TileMessage.
 */
#include "recorder/TgraficoFrame.h"

#include "recorder/ChartControls.h"
#include "recorder/EnvelopeGraph.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace {

const QColor kLime(0x00, 0xFF, 0x00);
const QColor kRed(0xFF, 0x00, 0x00);
const QColor kYellow(0xFF, 0xFF, 0x00);
const QColor kWhite(0xFF, 0xFF, 0xFF);

struct Caption {
    const char* pt;
    const char* en;
};
// The Spanish captions are those of the Portuguese column.
constexpr Caption kMaxCaption{"Valor Máximo", "Max Value"};
constexpr Caption kCurrentCaption{"Valor Atual", "Actual Value"};
constexpr Caption kMinCaption{"Valor Mínimo", "Min Value"};
constexpr Caption kUpperCaption{"Limite Superior", "Upper limit"};
constexpr Caption kLowerCaption{"Limite Inferior", "Lower limit"};

// Language 3 selects the English column; any other number selects the Portuguese one.
QString CaptionText(const Caption& c, int language) {
    return QString::fromUtf8(language == 3 ? c.en : c.pt);
}

} // namespace

TgraficoFrame::TgraficoFrame(QWidget* owner) : QFrame(owner), fCurrentColour(kLime) {
    setObjectName(QStringLiteral("graficoFrame"));
    resize(932, 316);

    graf01 = new StripChart(this);
    graf01->setObjectName(QStringLiteral("graf01"));
    graf01->SetTitleText(QStringLiteral("ROTAÇÃO DO MOTOR (rpm)"));
    // The chart takes its background and text colours from the frame's palette.
    graf01->SetColours(palette().color(QPalette::Window), palette().color(QPalette::WindowText));
    connect(graf01, &StripChart::CursorChange, this, &TgraficoFrame::graf01CursorChange);

    andMaxGraf01 = new ValueDisplay(kYellow, 14, this);
    andAtualGraf01 = new ValueDisplay(kLime, 20, this);
    andMinGraf01 = new ValueDisplay(kYellow, 14, this);
    vGraf01Sup = new ValueDisplay(kWhite, 14, this);
    vGraf01Inf = new ValueDisplay(kWhite, 14, this);
    lblMax = new QLabel(this);
    lblAtual = new QLabel(this);
    lblMin = new QLabel(this);
    Label2 = new QLabel(this);
    Label1 = new QLabel(this);

    // The column keeps one width whatever the figures show: a column that followed them would
    // resize, and so replot, the chart at every cursor move.
    auto* pnlValores01 = new QWidget(this);
    pnlValores01->setObjectName(QStringLiteral("pnlValores01"));
    auto* values = new QVBoxLayout(pnlValores01);
    values->setContentsMargins(0, 0, 0, 0);
    const std::array<std::pair<QLabel*, ValueDisplay*>, 5> column{{{lblMax, andMaxGraf01},
                                                                   {lblAtual, andAtualGraf01},
                                                                   {lblMin, andMinGraf01},
                                                                   {Label2, vGraf01Sup},
                                                                   {Label1, vGraf01Inf}}};
    // Each caption sits directly above its display.
    for (auto [label, display] : column) {
        values->addWidget(label);
        values->addWidget(display);
    }
    values->addStretch();
    // The width fits the widest figure text in the current-value display's font, plus both its
    // margins and 8 pixels.
    pnlValores01->setFixedWidth(
        andAtualGraf01->fontMetrics().horizontalAdvance(QStringLiteral("-88888.888")) +
        2 * andAtualGraf01->margin() + 8);

    const ChartControls controls = MakeChartControls(this, graf01);
    auto* pnlGraf01 = new QHBoxLayout(this);
    pnlGraf01->setContentsMargins(2, 2, 2, 2);
    pnlGraf01->addWidget(pnlValores01);
    pnlGraf01->addLayout(controls.chartColumn, 1);
    pnlGraf01->addLayout(controls.yColumn);
    ConnectChartControls(controls, this);

    tmr = new QTimer(this);
    tmr->setInterval(kSamplingIntervalMs);
    connect(tmr, &QTimer::timeout, this, &TgraficoFrame::tmrTimer);

    // The captions stay Portuguese until SetLanguage is called with 3.
    SetLanguage(1);
}

void TgraficoFrame::SetLanguage(int language) {
    lblMax->setText(CaptionText(kMaxCaption, language));
    lblAtual->setText(CaptionText(kCurrentCaption, language));
    lblMin->setText(CaptionText(kMinCaption, language));
    Label2->setText(CaptionText(kUpperCaption, language));
    Label1->setText(CaptionText(kLowerCaption, language));
}

bool TgraficoFrame::AddValue(std::uint64_t Cronometro, double Value) {
    return AddPoint(static_cast<double>(Cronometro), Value);
}

bool TgraficoFrame::AddValueNow(double Value) {
    return AddPoint(graf01->ElapsedNow(), Value);
}

bool TgraficoFrame::AddPoint(double x, double Value) {
    // A frozen frame and non-finite values both count as success; only a time before the chart's
    // last point gives false.
    if (fFreeze || !std::isfinite(Value))
        return true;
    // LimitValues holds upper then lower, hence fMax before fMin.
    const StripChart::LimitValues limits{fMax, fMin};
    // A refused point changes neither the running range nor the current value.
    if (!graf01->AddIndexTime(x, Value, LimitBand() ? &limits : nullptr))
        return false;
    fRunning.Take(Value);
    TakeValue(Value);
    ScheduleRefresh();
    return true;
}

bool TgraficoFrame::AddValues(std::span<const std::uint64_t> Cronometro,
                              std::span<const double> Values) {
    if (fFreeze)
        return true;
    const std::size_t n = std::min(Cronometro.size(), Values.size());
    QVector<QCPGraphData> points;
    points.reserve(static_cast<qsizetype>(n));
    for (std::size_t i = 0; i < n; ++i)
        points.append(QCPGraphData(static_cast<double>(Cronometro[i]), Values[i]));
    return AddPoints(std::move(points));
}

bool TgraficoFrame::AddPoints(QVector<QCPGraphData> points) {
    if (fFreeze)
        return true;
    const int count = graf01->PointCount();
    // Each kept point must not go back from the chart's last key; equal keys pass.
    double last = count > 0 ? graf01->XAt(count - 1) : -std::numeric_limits<double>::infinity();
    bool refused = false;
    // Values that are not finite are left out in place; a time before the last ends the batch.
    QCPGraphData* p = points.data();
    qsizetype kept = 0;
    ValueRange values;
    for (qsizetype i = 0; i < points.size(); ++i) {
        if (!std::isfinite(p[i].value))
            continue;
        // The negated test also refuses a NaN key.
        if (!(p[i].key >= last)) {
            refused = true;
            break;
        }
        last = p[i].key;
        values.Take(p[i].value);
        p[kept++] = p[i];
    }
    points.resize(kept);
    if (!points.isEmpty()) {
        fRunning.Take(values);
        // The batch's last kept value becomes the current one.
        TakeValue(points.constLast().value);
        const StripChart::LimitValues limits{fMax, fMin};
        graf01->AddIndexTimes(points, values, LimitBand() ? &limits : nullptr);
        ScheduleRefresh();
    }
    // This returns false only when a time went back; the points kept before it are still added.
    return !refused;
}

void TgraficoFrame::TakeValue(double Value) {
    fShownCurrent = Value;
    // The current value's colour changes only under a limit band; otherwise the previous colour
    // stays.
    if (LimitBand())
        fCurrentColour = (Value < fMin || Value > fMax) ? kRed : kLime;
}

void TgraficoFrame::ScheduleRefresh() {
    // Loading a recording adds hundreds of thousands of points in a row; the displays are
    // brought up to date once, afterwards.
    if (fRefreshQueued)
        return;
    fRefreshQueued = true;
    // A zero-delay single shot runs once control returns to the event loop, after the whole run of
    // additions.
    QTimer::singleShot(0, this, &TgraficoFrame::RefreshDisplays);
}

void TgraficoFrame::RefreshDisplays() {
    fRefreshQueued = false;
    // Nothing is shown until a value has been taken.
    if (!fRunning.any)
        return;
    andAtualGraf01->SetNumber(fShownCurrent);
    andMaxGraf01->SetNumber(fRunning.high);
    andMinGraf01->SetNumber(fRunning.low);
    if (LimitBand()) {
        andAtualGraf01->SetFigureColour(fCurrentColour);
        // A value equal to a limit counts as inside it, for the maximum and the minimum alike.
        andMaxGraf01->SetFigureColour(fRunning.high > fMax ? kRed : kLime);
        andMinGraf01->SetFigureColour(fRunning.low >= fMin ? kLime : kRed);
    }
}

void TgraficoFrame::SetFormato(std::uint8_t Value) {
    // Bytes 0x11 to 0x55 set the precision to their low four bits, so 0x23 gives 3 decimals; 0x81
    // to 0x89 give none; any other byte leaves the precision unchanged.
    if (Value >= 0x11 && Value <= 0x55)
        SetDisplayPrecision(Value & 0x0F);
    else if (Value >= 0x81 && Value <= 0x89)
        SetDisplayPrecision(0);
}

void TgraficoFrame::SetPrecisao(int n) {
    fPrecisao = n;
    SetDisplayPrecision(n);
}

void TgraficoFrame::SetDisplayPrecision(int decimals) {
    for (ValueDisplay* d : {andMaxGraf01, andAtualGraf01, andMinGraf01, vGraf01Sup, vGraf01Inf})
        d->SetPrecision(decimals);
}

void TgraficoFrame::SetMax(double x) {
    fMax = x;
    fMaxSet = true;
    // Setting either limit turns the band on.
    fFaixa = true;
    ShowLimits();
    ApplyLimitRange();
}

void TgraficoFrame::SetMin(double x) {
    fMin = x;
    fMinSet = true;
    fFaixa = true;
    ShowLimits();
    ApplyLimitRange();
}

void TgraficoFrame::SetFaixa(bool on) {
    fFaixa = on;
    // Unlike SetMax and SetMin, this leaves the Y range as it is.
    ShowLimits();
}

void TgraficoFrame::ShowLimits() {
    if (LimitBand()) {
        vGraf01Sup->SetNumber(fMax);
        vGraf01Inf->SetNumber(fMin);
    } else {
        vGraf01Sup->Clear();
        vGraf01Inf->Clear();
    }
}

void TgraficoFrame::Restart() {
    // The X span in view is kept, and the chart's X axis returns to [0, span].
    graf01->Restart(graf01->XAxisMax() - graf01->XAxisMin());
    fRunning = {};
    fShownCurrent = 0;
    fCurrentColour = kLime;
    for (ValueDisplay* d : {andMaxGraf01, andAtualGraf01, andMinGraf01})
        d->Clear();
    andAtualGraf01->SetFigureColour(kLime);
    // The maximum and minimum displays go back to yellow, their colour before any limit colouring.
    andMaxGraf01->SetFigureColour(kYellow);
    andMinGraf01->SetFigureColour(kYellow);
    if (fFaixa)
        ApplyLimitRange();
}

void TgraficoFrame::SetLineWidth(int width) {
    const QColor colour = graf01->ValueGraph(StripChart::kValueChannel)->pen().color();
    graf01->SetValuePen(StripChart::kValueChannel, colour, width);
}

void TgraficoFrame::ApplyLimitRange() {
    // Padding by the span rather than scaling the limits keeps zero and negative limits in view.
    double lower = fMinSet ? fMin : fMax;
    double upper = fMaxSet ? fMax : fMin;
    if (lower > upper)
        std::swap(lower, upper);
    // kMinimumLimitSpan keeps equal or single limits from collapsing the range. Example: limits 0
    // and 100 give a span of 100 and a Y range of [-10, 110].
    const double span = std::max(upper - lower, kMinimumLimitSpan);
    graf01->SetYAxisRange(lower - span / 10, upper + span / 10);
}

void TgraficoFrame::SetValue(double v) {
    FValue = v;
    // Only the first value starts the timer; later calls just replace the value it samples.
    if (!FStart) {
        tmr->start();
        FStart = true;
    }
}

void TgraficoFrame::tmrTimer() {
    // Restarting after the sample makes the next interval count from here.
    tmr->stop();
    if (!fFreeze)
        AddValueNow(FValue);
    tmr->start();
}

void TgraficoFrame::Post(Message message, qint64 lParam) {
    if (fHandle > 1)
        Q_EMIT TileMessage(message, FCodigo, lParam);
}

void TgraficoFrame::SpeedButton9Click() {
    ZoomChartX(*graf01, kZoomIn);
    Post(kMsgZoomIn, 0);
}

void TgraficoFrame::SpeedButton13Click() {
    ZoomChartX(*graf01, kZoomOut);
    Post(kMsgZoomOut, 0);
}

// The Y zoom buttons post no message, unlike the X zoom buttons.
void TgraficoFrame::SpeedButton1Click() {
    ZoomChartY(*graf01, kZoomOut);
}

void TgraficoFrame::SpeedButton2Click() {
    ZoomChartY(*graf01, kZoomIn);
}

void TgraficoFrame::updHorGraf01Click(Arrow button) {
    if (button == Arrow::Left) {
        // Scrolling left is posted only when StepChartX reports a step; scrolling right is posted
        // in every case.
        if (StepChartX(*graf01, false))
            Post(kMsgScrollLeft, 0);
    } else if (button == Arrow::Right) {
        StepChartX(*graf01, true);
        Post(kMsgScrollRight, 0);
    }
}

void TgraficoFrame::UpDown1Click(Arrow button) {
    if (!fRunning.any)
        return;
    // A fifth of the running value's size, so that negative values move the bound the right way.
    if (button == Arrow::Up) {
        // The axis steps up only when the running high plus a fifth of its size reaches the axis
        // top. Example: a high of 1000 gives 1200, which reaches a top of 1150, so the axis steps.
        if (fRunning.high + std::abs(fRunning.high) * 0.2 >= graf01->YAxisMax())
            StepChartY(*graf01, true);
    } else if (button == Arrow::Down) {
        if (fRunning.low - std::abs(fRunning.low) * 0.2 <= graf01->YAxisMin())
            StepChartY(*graf01, false);
    }
}

void TgraficoFrame::graf01CursorChange() {
    const int index = graf01->CursorIndex();
    // ValueAt gives NaN for an index without a point.
    fShownCurrent = graf01->ValueAt(index);
    // The display changes only once values have been taken.
    if (fRunning.any)
        andAtualGraf01->SetNumber(fShownCurrent);
    Post(kMsgCursor, index);
}
