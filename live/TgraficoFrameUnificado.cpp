/*
 * Draws up to six channels on one strip chart against elapsed time, with a side panel row per
 * channel that holds a colour mark, a title and a value display. AddValue only stores the newest
 * value of each channel. A 10 ms timer, started by the first value, turns those values into one
 * time point of rounded values through SampleNow. SetupChannel creates the chart channels and
 * shows the channel's row, and SetTotalCanais caps how many channels a sample carries. Freezing
 * stops both storing and sampling, and the cursor then reads values back from the chart.
 */
#include "live/TgraficoFrameUnificado.h"

#include "recorder/ChartControls.h"
#include "recorder/EnvelopeGraph.h"
#include "recorder/StripChart.h"
#include "recorder/ValueDisplay.h"
#include "ui/MiddleElidedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QColor kLime(0x00, 0xFF, 0x00);

// Powers of ten that are exact doubles.
constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
constexpr int kMaxDecimals = 15;
// From here on doubles are whole numbers or halves only: nothing is left to round.
constexpr double kExactLimit = 4503599627370496.0; // 2^52

} // namespace

TgraficoFrameUnificado::TgraficoFrameUnificado(QWidget* owner) : QFrame(owner) {
    setObjectName(QStringLiteral("graficoFrameUnificado"));

    graf01 = new StripChart(this);
    graf01->setObjectName(QStringLiteral("graf01"));
    graf01->SetRunCompression(true);
    graf01->SetTitleText(QStringLiteral("Gráfico Unificado"));
    QFont title = font();
    title.setPointSize(13);
    title.setBold(true);
    graf01->SetTitleFont(title);
    graf01->xAxis->setLabel(QStringLiteral("Tempo (s)"));
    graf01->xAxis->setRange(0, kInitialSpan);
    graf01->SetYAxisRange(0, 1);
    graf01->SetColours(palette().color(QPalette::Window), palette().color(QPalette::WindowText));
    connect(graf01, &StripChart::CursorChange, this, &TgraficoFrameUnificado::graf01CursorChange);

    PnlGValores = new QWidget(this);
    PnlGValores->setObjectName(QStringLiteral("PnlGValores"));
    PnlGValores->setFixedWidth(257);
    auto* values = new QGridLayout(PnlGValores);
    values->setContentsMargins(4, 4, 4, 4);
    for (int c = 0; c < kChannels; ++c) {
        Shape[c] = new QFrame(PnlGValores);
        Shape[c]->setObjectName(QStringLiteral("Shape%1").arg(c));
        Shape[c]->setFixedSize(18, 17);
        // The parameter's title, elided inside the panel's fixed width.
        lblV[c] = new MiddleElidedLabel(QStringLiteral("Valor Atual"), PnlGValores);
        lblV[c]->setObjectName(QStringLiteral("lblV%1").arg(c));
        V[c] = new ValueDisplay(kLime, 29, PnlGValores);
        V[c]->setObjectName(QStringLiteral("V%1").arg(c));
        V[c]->SetPrecision(0);
        // Each channel takes two grid rows: the mark and title, then the value across both
        // columns. All three stay hidden until SetupChannel.
        values->addWidget(Shape[c], 2 * c, 0);
        values->addWidget(lblV[c], 2 * c, 1);
        values->addWidget(V[c], 2 * c + 1, 0, 1, 2);
        for (QWidget* w : {static_cast<QWidget*>(Shape[c]), static_cast<QWidget*>(lblV[c]),
                           static_cast<QWidget*>(V[c])})
            w->hide();
    }
    // The stretch row below the last channel keeps the rows packed at the top.
    values->setRowStretch(2 * kChannels, 1);

    const ChartControls controls = MakeChartControls(this, graf01);
    auto* pnlGraf01 = new QHBoxLayout(this);
    pnlGraf01->setContentsMargins(5, 5, 5, 5);
    pnlGraf01->addWidget(PnlGValores);
    pnlGraf01->addLayout(controls.yColumn);
    pnlGraf01->addLayout(controls.chartColumn, 1);
    ConnectChartControls(controls, this);

    tmr = new QTimer(this);
    tmr->setInterval(kSamplingIntervalMs);
    connect(tmr, &QTimer::timeout, this, &TgraficoFrameUnificado::tmrTimer);
}

double TgraficoFrameUnificado::RoundHalfEven(double v, int decimals) {
    if (!std::isfinite(v))
        return std::numeric_limits<double>::quiet_NaN();
    // Decimals outside 0..15 are clamped. Example: 0.125 at 2 decimals scales to 12.5, rounds to
    // 12 and gives 0.12; 2.5 at 0 decimals gives 2.
    const double scale = kPowersOfTen[std::clamp(decimals, 0, kMaxDecimals)];
    const double scaled = v * scale;
    // A scaled value at or past 2^52 has nothing left to round, so v is returned as it came.
    if (!(std::abs(scaled) < kExactLimit))
        return v;
    // The default rounding mode takes halves to the even neighbour.
    return std::nearbyint(scaled) / scale;
}

void TgraficoFrameUnificado::AddValue(int Canal, double Value) {
    // While frozen, arriving values are dropped, so the values stored before the freeze are the
    // ones the next sample uses.
    if (fFreeze || Canal < 0 || Canal >= kChannels)
        return;
    FValues[Canal] = Value;
    fHasValue[Canal] = true;
    // FStarted is never cleared, so once started the timer keeps running; Restart does not stop
    // it.
    if (!FStarted) {
        FStarted = true;
        tmr->start();
    }
}

void TgraficoFrameUnificado::IncIndexTimeElapsed() {
    fTimePoint = graf01->ElapsedNow();
    ++IndexTimeElapsed;
}

int TgraficoFrameUnificado::RealChannels() const {
    // Never more than the configured total or the chart's channels. Example: a total of 4 with 3
    // chart channels samples 3.
    return std::clamp(FTotalCanais, 0, std::min(kChannels, graf01->ValueChannelCount()));
}

void TgraficoFrameUnificado::SampleNow() {
    if (fFreeze)
        return;
    IncIndexTimeElapsed();
    std::array<double, kChannels> sample{};
    const int n = RealChannels();
    for (int c = 0; c < n; ++c) {
        // A channel with no value yet becomes a gap and its display is cleared.
        const double v = fHasValue[c] ? RoundHalfEven(FValues[c], precisao[c])
                                      : std::numeric_limits<double>::quiet_NaN();
        sample[c] = v;
        if (std::isfinite(v))
            V[c]->SetNumber(v);
        else
            V[c]->Clear();
    }
    graf01->AddTimePoint(fTimePoint, std::span<const double>(sample.data(), n));
}

void TgraficoFrameUnificado::tmrTimer() {
    // Stopped while sampling and started again afterwards, so the 10 ms count begins once the
    // sample is drawn.
    tmr->stop();
    SampleNow();
    tmr->start();
}

void TgraficoFrameUnificado::SetupChannel(int c, const QString& title, const QColor& colour,
                                          int width, int decimals) {
    if (c < 0 || c >= kChannels)
        return;
    // Any missing channels up to c are added in this colour; the pen is then set again in case the
    // channel already existed.
    while (graf01->ValueChannelCount() <= c)
        graf01->AddValueChannel(colour, width);
    graf01->SetValuePen(c, colour, width);
    graf01->ValueGraph(c)->setName(title);
    precisao[c] = decimals;
    V[c]->SetPrecision(decimals);
    lblV[c]->setText(title);
    Shape[c]->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid black;").arg(colour.name()));
    Shape[c]->show();
    lblV[c]->show();
    V[c]->show();
}

void TgraficoFrameUnificado::SetCursorMode(bool on) {
    graf01->SetToolBarMode(on ? StripChart::Mode::Cursor : StripChart::Mode::Plot);
    // Turning cursor mode off leaves the panel as it is.
    if (on)
        PnlGValores->show();
}

void TgraficoFrameUnificado::Restart() {
    // The stored values and fHasValue stay, so the next sample repeats each channel's last value.
    graf01->Restart(kInitialSpan);
    fFreeze = false;
    IndexTimeElapsed = 0;
    for (ValueDisplay* d : V)
        d->Clear();
}

void TgraficoFrameUnificado::ResetElapsedStartTime() {
    graf01->ResetElapsedStartTime();
}

void TgraficoFrameUnificado::SpeedButton9Click() {
    ZoomChartX(*graf01, kZoomIn);
}

void TgraficoFrameUnificado::SpeedButton13Click() {
    ZoomChartX(*graf01, kZoomOut);
}

void TgraficoFrameUnificado::SpeedButton1Click() {
    ZoomChartY(*graf01, kZoomOut);
}

void TgraficoFrameUnificado::SpeedButton2Click() {
    ZoomChartY(*graf01, kZoomIn);
}

void TgraficoFrameUnificado::updHorGraf01Click(Arrow button) {
    if (button == Arrow::Left || button == Arrow::Right)
        StepChartX(*graf01, button == Arrow::Right);
}

void TgraficoFrameUnificado::UpDown1Click(Arrow button) {
    if (button == Arrow::Up || button == Arrow::Down)
        StepChartY(*graf01, button == Arrow::Up);
}

void TgraficoFrameUnificado::graf01CursorChange() {
    const double x = graf01->CursorX();
    // Values are read back from the chart at the cursor's X; a channel with no reading there is
    // cleared.
    for (int c = 0; c < RealChannels(); ++c) {
        const double v = graf01->ReadingAt(c, x);
        if (std::isfinite(v))
            V[c]->SetNumber(v);
        else
            V[c]->Clear();
    }
}
