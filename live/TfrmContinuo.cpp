/*
 * Shows one live value tile per filled parameter slot, fed with stream results through
 * ProcessaParams, and can freeze redraws or hand the marked tiles to a chart screen. Callers fill
 * the slots with ClearAllParams and AddParamContinuo before the screen starts. Start resets the
 * scanner context, builds the tiles, registers each parameter on the stream and starts the reader.
 * A chart visit stops the reader, runs TfrmGraficos over the marked parameters, then registers the
 * parameters again and restarts the reader. The tile pointers in FParamContinuo are made in
 * CreateTiles and deleted only through FreeTiles.
 */
#include "live/TfrmContinuo.h"

#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "link/ValueFormats.h"
#include "live/ParamSlots.h"
#include "live/TcontFrame.h"
#include "live/TfrmGraficos.h"
#include "ui/FullScreen.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSqlQuery>
#include <QTimer>

#include <cmath>

TfrmContinuo::TfrmContinuo(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QWidget* parent)
    : LiveScreen(serial, frame, keepAlive, QStringLiteral(":/live/texts/continuo_texts.tsv"), 100,
                 parent) {
    setObjectName(QStringLiteral("frmContinuo"));
    btnGraficos = new QPushButton(pnlTools);
    btnGraficos->setObjectName(QStringLiteral("btnGraficos"));
    btnCongelar = new QPushButton(pnlTools);
    btnCongelar->setObjectName(QStringLiteral("btnCongelar"));
    for (QPushButton* b : {btnGraficos, btnCongelar}) {
        b->setMinimumSize(150, 40);
        b->setCursor(Qt::PointingHandCursor);
        ToolsLayout->addWidget(b);
    }
    ToolsLayout->addStretch(1);
    connect(btnGraficos, &QPushButton::clicked, this, &TfrmContinuo::btnGraficosClick);
    // The start lifts the freeze when it ends; a press before that would leave the caption wrong.
    ConnectWhileRunning(btnCongelar, [this] { btnCongelarClick(); });
    tmrUpdate = new QTimer(this);
    // Single-shot and restarted at the end of each tick, so redraws never pile up and each one
    // comes RedrawMs after the previous one finished.
    tmrUpdate->setSingleShot(true);
    connect(tmrUpdate, &QTimer::timeout, this, &TfrmContinuo::tmrUpdateTimer);
}

TfrmContinuo::~TfrmContinuo() {
    // The reader hands values to this screen until it has ended.
    StopReader();
}

void TfrmContinuo::ClearAllParams() {
    // Tiles go first, because the fill below would drop the pointers to tiles still on screen.
    FreeTiles();
    FParamContinuo.fill(TParamContinuo{});
}

void TfrmContinuo::AddParamContinuo(int codigo, const QString& titulo, double inf, double sup,
                                    bool vg) {
    const int slot = FirstFreeSlot(FParamContinuo);
    TParamContinuo& p = FParamContinuo[static_cast<std::size_t>(slot)];
    // A flag of 1 marks the slot in use; CloseSequence sets it back to 0.
    p.flag = 1;
    p.codigo = codigo;
    p.titulo = titulo;
    p.liminf = inf;
    p.limsup = sup;
    p.visualGraph = vg;
}

int TfrmContinuo::ParamCount() const {
    return TakenSlotCount(FParamContinuo);
}

int TfrmContinuo::ParamIndexOf(int PID) const {
    const int n = ParamCount();
    // Only the first ParamCount slots are searched, so the taken slots must be the leading ones;
    // with duplicate codes the lowest slot wins and the later ones never get values.
    for (int i = 0; i < n; ++i) {
        if (FParamContinuo[static_cast<std::size_t>(i)].codigo == PID)
            return i;
    }
    return -1;
}

int TfrmContinuo::GraficosCount() const {
    int n = 0;
    // Counts marked tiles over every slot but the last; a slot without a tile never counts.
    for (int i = 0; i < kSlots - 1; ++i) {
        const TcontFrame* tile = FParamContinuo[static_cast<std::size_t>(i)].continuo;
        n += tile != nullptr && tile->ChartMarked() ? 1 : 0;
    }
    return n;
}

void TfrmContinuo::Retranslate() {
    // The language comes from the diagnosis screen, or is 1 when there is none.
    SetLanguage(DiagFLX != nullptr ? DiagFLX->Idioma() : 1);
    Label5->setText(Text("Label5"));
    btnGraficos->setText(Text("btnGraficos"));
    // Every showing starts live (the start sequence lifts the freeze), whatever the last one
    // left on the button.
    btnCongelar->setProperty("Tag", 0);
    btnCongelar->setText(Text("btnCongelar"));
}

void TfrmContinuo::SetFreeze(bool value) {
    FFreeze = value;
    // Freezing cancels the pending redraw; unfreezing schedules one, and after that each tick
    // schedules the next.
    if (value)
        tmrUpdate->stop();
    else
        tmrUpdate->start(Timeouts.RedrawMs);
}

void TfrmContinuo::tmrUpdateTimer() {
    // A tick already queued when the freeze began does nothing and does not reschedule.
    if (FFreeze)
        return;
    const int n = ParamCount();
    for (int i = 0; i < n; ++i) {
        if (TcontFrame* tile = FParamContinuo[static_cast<std::size_t>(i)].continuo)
            tile->Update();
    }
    tmrUpdate->start(Timeouts.RedrawMs);
}

void TfrmContinuo::btnCongelarClick() {
    // Tag 0 means live. Example: a press at Tag 0 freezes, sets Tag 1 and shows IDS_18; the next
    // press unfreezes, sets Tag 0 and shows IDS_19.
    const bool live = btnCongelar->property("Tag").toInt() == 0;
    SetFreeze(live);
    btnCongelar->setProperty("Tag", live ? 1 : 0);
    btnCongelar->setText(live ? Text("IDS_18") : Text("IDS_19"));
}

void TfrmContinuo::Start() {
    ShowWait(Text("IDS_21"));
    Exchange(reqStopStream, {reqStopStream}, true);
    Exchange(reqResetContext, {ansContextReset}, false);
    // The tiles must exist before RequestParams so that a parameter it cannot add is marked on its
    // own tile.
    CreateTiles();
    RequestParams(false);
    FreeWait();
    // The reader starts only after the stream start exchange; then redraws begin and SequenceEnded
    // ends the start.
    StartReader();
    SetFreeze(false);
    SequenceEnded();
    // A chart request made during the start is acted on now, once; the flag is cleared even when
    // the screen is no longer running.
    if (std::exchange(FVisitAsked, false) && state() == State::Running)
        btnGraficosClick();
}

void TfrmContinuo::CreateTiles() {
    FreeTiles();
    const int n = ParamCount();
    // Tiles flow left to right and wrap when the next one would pass the viewport. Example: width
    // 800 and tiles 250 wide: after the third tile x is 750, 800 - 250 < 750, so the fourth starts
    // a new row at x 0.
    const int width = ScrollBox->viewport()->width();
    int x = 0;
    int y = 0;
    for (int i = 0; i < n; ++i) {
        TParamContinuo& p = FParamContinuo[static_cast<std::size_t>(i)];
        auto* tile = new TcontFrame(ScrollContents);
        tile->idx = i;
        tile->SetLanguage(Language());
        tile->move(x, y);
        tile->SetTitulo(p.titulo);
        tile->SetMin(p.liminf);
        tile->SetMax(p.limsup);
        tile->SetValue(0, p.liminf);
        tile->SetVisualGraph(p.visualGraph);
        tile->SetUltimoStatus(-1);
        tile->show();
        // Queued, so ZoomClick and the chart visit it may open run from the event loop rather than
        // inside the tile's own signal emission.
        connect(tile, &TcontFrame::ZoomClick, this, &TfrmContinuo::ZoomClick, Qt::QueuedConnection);
        p.continuo = tile;
        x += tile->width();
        // The contents stay at least as wide as the viewport and reach the bottom of the current
        // row.
        ScrollContents->resize(std::max(width, x), y + tile->height());
        if (width - tile->width() < x) {
            x = 0;
            y += tile->height();
        }
    }
}

void TfrmContinuo::FreeTiles() {
    for (TParamContinuo& p : FParamContinuo) {
        // Deleting a null pointer does nothing, so empty slots need no check.
        delete p.continuo;
        p.continuo = nullptr;
    }
}

void TfrmContinuo::RequestParams(bool clearMarks) {
    const int n = ParamCount();
    for (int i = 0; i < n; ++i) {
        TParamContinuo& p = FParamContinuo[static_cast<std::size_t>(i)];
        SetWaitCaption(Text("IDS_9") + QString::number(i));
        if (clearMarks && p.continuo != nullptr)
            p.continuo->SetChartMarked(false);
        // A true return from AddParamRequest puts the IDS_22 text on the tile with format 0x8F.
        if (AddParamRequest(p.codigo) && p.continuo != nullptr)
            p.continuo->SetValue(0x8F, Text("IDS_22"));
    }
    // A new stream: nothing of an earlier one (a text kept for its next chunk) is shown again.
    FFrame.PIDResults.ClearAll();
    Exchange(reqStartStream, {reqStartStream}, true);
}

void TfrmContinuo::btnGraficosClick() {
    // Any other state ignores the press; a request made while starting is kept for the end of
    // Start.
    if (state() != State::Running) {
        // Acted on once the start is over; a visit in progress is not repeated.
        if (state() == State::Starting)
            FVisitAsked = true;
        return;
    }
    const int marked = GraficosCount();
    // From 1 to kMaxCharts marks are accepted. Example: 0 marks show IDS_15 and 7 marks show
    // IDS_20.
    if (marked == 0 || marked > kMaxCharts) {
        MessageDlgEx(Text("IDS_0"), Text(marked == 0 ? "IDS_15" : "IDS_20"), mtError,
                     {Text("IDS_2")}, 1, 1);
        return;
    }
    ChartVisit();
}

void TfrmContinuo::ZoomClick(int idx) {
    if (idx < 0 || idx >= ParamCount())
        return;
    if (state() == State::Visiting || state() == State::Closing)
        return;
    // Exactly one tile ends marked, so the count check in btnGraficosClick passes; during Starting
    // the visit is deferred instead.
    for (int i = 0; i < ParamCount(); ++i) {
        if (TcontFrame* tile = FParamContinuo[static_cast<std::size_t>(i)].continuo)
            tile->SetChartMarked(i == idx);
    }
    btnGraficosClick();
}

void TfrmContinuo::ChartVisit() {
    FState = State::Visiting;
    // The reader is stopped so no values reach this screen during the visit, and the freeze stops
    // its redraws.
    StopReader();
    SetFreeze(true);
    Exchange(reqResetContext, {ansContextReset}, false);

    {
        // The chart screen lives on the stack; frmGraficos points to it only while it is shown and
        // is cleared before the block ends and destroys it.
        TfrmGraficos charts(FSerial, FFrame, FKeepAlive, this);
        frmGraficos = &charts;
        charts.Timeouts = Timeouts;
        charts.ClearParams();
        const int n = ParamCount();
        for (int i = 0; i < n; ++i) {
            const TParamContinuo& p = FParamContinuo[static_cast<std::size_t>(i)];
            // Marked parameters go over in slot order with each tile's precision, so the chart
            // numbering follows the tiles.
            if (p.continuo != nullptr && p.continuo->ChartMarked())
                charts.AddParams(p.codigo, p.titulo, p.liminf, p.limsup, p.continuo->Precisao(),
                                 p.visualGraph);
        }
        charts.lblSistema->setText(lblSistema->text());
        ExecFullScreen(charts, this);
        frmGraficos = nullptr;
    }

    // Only with the port open are the parameters registered again, with all marks cleared, and the
    // display made live; the button then reads IDS_19 at Tag 0.
    if (FSerial.Connected()) {
        ShowWait(Text("IDS_4"));
        RequestParams(true);
        FreeWait();
        SetFreeze(false);
        btnCongelar->setProperty("Tag", 0);
        btnCongelar->setText(Text("IDS_19"));
    }
    // A lost port: the new reader finds it closed at once and the screen closes.
    StartReader();
    SequenceEnded();
}

void TfrmContinuo::CloseSequence() {
    // With the port open the context is reset and every flag cleared, so ParamCount is 0
    // afterwards; without it no exchange is tried and the flags stay.
    if (FSerial.Connected()) {
        ShowWait(Text("IDS_4"));
        StopReader();
        SetFreeze(true);
        Exchange(reqResetContext, {ansContextReset}, false);
        FreeTiles();
        for (TParamContinuo& p : FParamContinuo)
            p.flag = 0;
        FFrame.PIDResults.ClearAll();
        FreeWait();
    } else {
        StopReader();
        SetFreeze(true);
        FreeTiles();
        FFrame.PIDResults.ClearAll();
    }
    Finish();
}

void TfrmContinuo::ProcessaParams(const std::vector<TPIDResult>& values) {
    for (const TPIDResult& e : values) {
        const int slot = ParamIndexOf(e.codigo);
        if (slot < 0)
            continue;
        TcontFrame* tile = FParamContinuo[static_cast<std::size_t>(slot)].continuo;
        if (tile == nullptr)
            continue;
        const std::uint8_t fmt = e.Formato;
        // Numbers and texts go to the tile with their format, a status format goes through
        // ShowStatus, and any other format shows IDS_12 with the format in upper-case hex, for
        // example 3A for 0x3a.
        if (valuefmt::IsNumber(fmt))
            tile->SetValue(fmt, ResultAsDouble(e));
        else if (valuefmt::IsText(fmt))
            tile->SetValue(fmt, ResultAsString(e));
        else if (fmt == valuefmt::kStatus)
            ShowStatus(tile, ResultAsDouble(e));
        else
            tile->SetValue(valuefmt::kText, Text("IDS_12") + QString::number(fmt, 16).toUpper());
    }
}

// A status code is named from the catalogue, always in Portuguese, once per change.
void TfrmContinuo::ShowStatus(TcontFrame* tile, double v) {
    // A value that is not finite blanks the status and resets the remembered one to -1, so the
    // next finite value is looked up again.
    if (!std::isfinite(v)) {
        tile->SetUltimoStatus(-1);
        tile->SetValue(valuefmt::kStatus, QString());
        return;
    }
    // An unchanged status skips the database query.
    if (v == tile->UltimoStatus())
        return;
    tile->SetUltimoStatus(v);
    QString text;
    if (DM != nullptr) {
        QSqlQuery q(DM->Database());
        QString sql = Text("IDS_10");
        // The IDS_10 query text uses %d placeholders, which become ? for the bound values.
        sql.replace(QStringLiteral("%d"), QStringLiteral("?"));
        q.prepare(sql);
        // The code is truncated and clamped to ±1e15 so it fits a qint64. Example: 12.7 is bound
        // as 12.
        q.addBindValue(static_cast<qint64>(std::clamp(std::trunc(v), -1e15, 1e15)));
        q.addBindValue(1);
        // With no database, a failed query or no row, the status shows empty text; the column that
        // is read is named by IDS_11.
        if (q.exec() && q.next())
            text = q.value(Text("IDS_11")).toString().trimmed();
    }
    tile->SetValue(valuefmt::kStatus, text);
}
