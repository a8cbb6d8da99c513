/*
 * Plots the parameters handed over by the live parameter screen with one strip chart each, plus a
 * unified chart when there is more than one. The caller fills slots with ClearParams and
 * AddParams. Start clears stale results, builds the charts, which register each parameter on the
 * stream, then starts the stream and the reader. ProcessaParams routes each numeric result to its
 * slot's chart and, for the first six slots, to the matching unified channel. CloseSequence stops
 * the reader, resets the context only while the port stays open, and deletes the charts.
 */
#include "live/TfrmGraficos.h"

#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "link/ValueFormats.h"
#include "live/ParamSlots.h"
#include "live/TgraficoFrameUnificado.h"
#include "recorder/TgraficoFrame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>

#include <cmath>

const std::array<QColor, 6> TfrmGraficos::CanalCor = {
    QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0x7F, 0x50), QColor(0xFF, 0x00, 0xFF),
    QColor(0x00, 0xFF, 0x00), QColor(0xFF, 0xA5, 0x00), QColor(0xFF, 0x00, 0x00)};

TfrmGraficos::TfrmGraficos(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QWidget* parent)
    : LiveScreen(serial, frame, keepAlive, QStringLiteral(":/live/texts/graficos_texts.tsv"), 50,
                 parent) {
    setObjectName(QStringLiteral("frmGraficos"));
    btnCongelaGrafico = new QPushButton(pnlTools);
    btnCongelaGrafico->setObjectName(QStringLiteral("btnCongelaGrafico"));
    btnReiniciaGrafico = new QPushButton(pnlTools);
    btnReiniciaGrafico->setObjectName(QStringLiteral("btnReiniciaGrafico"));
    for (QPushButton* b : {btnCongelaGrafico, btnReiniciaGrafico}) {
        b->setMinimumSize(150, 40);
        b->setCursor(Qt::PointingHandCursor);
        ToolsLayout->addWidget(b);
    }
    ToolsLayout->addStretch(1);
    // Pressed during the start, a freeze would hold the charts empty until a restart.
    ConnectWhileRunning(btnCongelaGrafico, [this] { btnCongelaGraficoClick(); });
    ConnectWhileRunning(btnReiniciaGrafico, [this] { btnReiniciaGraficoClick(); });
}

TfrmGraficos::~TfrmGraficos() {
    // The reader hands values to this screen until it has ended.
    StopReader();
}

void TfrmGraficos::ClearParams() {
    // Charts go first, because the fill below would drop their pointers.
    FreeCharts();
    FParams.fill(TParamGrafico{});
}

void TfrmGraficos::AddParams(int codigo, const QString& titulo, double inf, double sup,
                             int precisao, bool vg) {
    const int slot = FirstFreeSlot(FParams);
    TParamGrafico& p = FParams[static_cast<std::size_t>(slot)];
    // The whole slot is replaced, so no chart from an earlier use stays attached to it.
    p = TParamGrafico{1, codigo, titulo, inf, sup, precisao, nullptr, vg};
}

int TfrmGraficos::ParamsCount() const {
    return TakenSlotCount(FParams);
}

int TfrmGraficos::ParamIndexOf(int PID) const {
    // Searches every slot but the last, taken or not, and returns the first match.
    for (int i = 0; i < kSlots - 1; ++i) {
        if (FParams[static_cast<std::size_t>(i)].codigo == PID)
            return i;
    }
    return -1;
}

// The chart screen keeps its Portuguese texts.
void TfrmGraficos::Retranslate() {
    SetLanguage(1);
    Label5->setText(Text("Label5"));
    btnCongelaGrafico->setText(Text("btnCongelaGrafico"));
    btnReiniciaGrafico->setText(Text("btnReiniciaGrafico"));
}

void TfrmGraficos::Start() {
    // Old results are cleared before the charts register their parameters and the stream starts.
    FFrame.PIDResults.ClearAll();
    CreateCharts();
    Exchange(reqStartStream, {reqStartStream}, true);
    StartReader();
    SequenceEnded();
}

void TfrmGraficos::CreateCharts() {
    FreeCharts();
    const int count = ParamsCount();
    const int width = ScrollBox->viewport()->width();
    int y = 0;
    // Stops at the first slot not in use, so the taken slots must be the leading ones.
    for (int i = 0; i < kSlots - 1 && FParams[static_cast<std::size_t>(i)].flag == 1; ++i) {
        TParamGrafico& p = FParams[static_cast<std::size_t>(i)];
        auto* chart = new TgraficoFrame(ScrollContents);
        p.grafico = chart;
        // A lone chart fills the viewport height; otherwise each keeps its own height and they
        // stack with a 5 px gap. Example: a height of 200 gives tops at 0, 205 and 410.
        chart->setGeometry(5, y, width - 25,
                           count == 1 ? ScrollBox->viewport()->height() - 5 : chart->height());
        // Equal limits (a parameter without limits has 0 and 0) draw no band; they still give
        // the chart a Y range around them, which the values then widen.
        chart->SetMin(p.liminf);
        chart->SetMax(p.limsup);
        chart->graf01->SetTitleText(QString::number(i + 1) + QStringLiteral(" - ") + p.titulo);
        chart->graf01->ResetElapsedStartTime();
        chart->SetLineWidth(2);
        // The whole session stays in the chart: a run of equal samples is kept as two points.
        chart->graf01->SetRunCompression(true);
        chart->SetPrecisao(p.precisao);
        // This screen filters the events of each chart's plot.
        chart->graf01->installEventFilter(this);
        chart->show();
        y += chart->height() + 5;
        ScrollContents->resize(width, y);
        // Each parameter is registered as its chart is made; Start starts the stream afterwards.
        AddParamRequest(p.codigo);
    }
    if (count > 1)
        CreateUnified(y);
}

void TfrmGraficos::CreateUnified(int y) {
    // The channels cover the first min(count, 6) slots, the same slots ProcessaParams feeds.
    const int count = std::min(ParamsCount(), TgraficoFrameUnificado::kChannels);
    const int width = ScrollBox->viewport()->width();
    gUnificado = new TgraficoFrameUnificado(ScrollContents);
    // The height is 40% of the viewport width, truncated: 1000 px gives 400.
    gUnificado->setGeometry(5, y, width - 25, static_cast<int>(std::trunc(width * 0.4)));
    gUnificado->graf01->installEventFilter(this);
    gUnificado->SetTotalCanais(count);
    for (int c = 0; c < count; ++c) {
        const TParamGrafico& p = FParams[static_cast<std::size_t>(c)];
        QString title = QString::number(c + 1) + QStringLiteral(" - ") + p.titulo;
        if (c == 0)
            title += u' ';
        // Channel c takes CanalCor[c], line width 2 and the slot's precision.
        gUnificado->SetupChannel(c, title, CanalCor[static_cast<std::size_t>(c)], 2, p.precisao);
    }
    gUnificado->ResetElapsedStartTime();
    gUnificado->show();
    ScrollContents->resize(width, y + gUnificado->height() + 5);
}

void TfrmGraficos::FreeCharts() {
    delete gUnificado;
    gUnificado = nullptr;
    for (TParamGrafico& p : FParams) {
        delete p.grafico;
        p.grafico = nullptr;
    }
}

void TfrmGraficos::ProcessaParams(const std::vector<TPIDResult>& values) {
    for (const TPIDResult& e : values) {
        const int slot = ParamIndexOf(e.codigo);
        if (slot < 0)
            continue;
        TgraficoFrame* chart = FParams[static_cast<std::size_t>(slot)].grafico;
        // Only numbers are plotted, integers as the tile shows them; texts never reach a chart.
        if (chart == nullptr || !valuefmt::IsNumber(e.Formato))
            continue;
        double v = ResultAsDouble(e);
        if (!std::isfinite(v))
            continue;
        // Example: 12.9 is plotted as 12 and -3.7 as -3.
        if (valuefmt::IsInteger(e.Formato))
            v = std::trunc(v);
        chart->SetValue(v);
        // The unified chart gets the same value, using the slot index as the channel.
        if (gUnificado != nullptr && slot < TgraficoFrameUnificado::kChannels)
            gUnificado->AddValue(slot, v);
    }
}

void TfrmGraficos::btnCongelaGraficoClick() {
    // A single chart also switches to cursor mode; with several, the unified chart carries the
    // cursor. A second press does not unfreeze; only a restart does.
    const bool lone = ParamsCount() < 2;
    for (TParamGrafico& p : FParams) {
        if (p.grafico == nullptr)
            continue;
        p.grafico->SetFreeze(true);
        if (lone)
            p.grafico->graf01->SetToolBarMode(StripChart::Mode::Cursor);
    }
    if (gUnificado != nullptr) {
        gUnificado->SetFreeze(true);
        gUnificado->SetCursorMode(true);
    }
}

void TfrmGraficos::btnReiniciaGraficoClick() {
    for (TParamGrafico& p : FParams) {
        if (p.grafico == nullptr)
            continue;
        p.grafico->Restart();
        // Each chart goes back to plot mode and live; the unified chart's Restart also clears its
        // freeze.
        p.grafico->graf01->SetToolBarMode(StripChart::Mode::Plot);
        p.grafico->SetFreeze(false);
    }
    if (gUnificado != nullptr)
        gUnificado->Restart();
}

void TfrmGraficos::CloseSequence() {
    // The port is checked before and after the reader stops, and the context reset is tried only
    // when it was open at both checks.
    const bool connected = FSerial.Connected();
    StopReader();
    if (connected && FSerial.Connected()) {
        Exchange(reqResetContext, {ansContextReset}, false);
        FFrame.PIDResults.ClearAll();
    }
    FreeCharts();
    Finish();
}
