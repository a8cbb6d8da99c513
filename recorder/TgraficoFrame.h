#pragma once

// Chart tile: one parameter as a strip chart with its current value, running maximum and minimum
// and its upper and lower limits beside it, and zoom and scroll controls for both axes. A tile
// reports zoom, scroll and cursor moves to its host through TileMessage, only once the host has
// set a Handle above 1.

#include "recorder/StripChart.h"
#include "recorder/ValueDisplay.h"

#include <QColor>
#include <QFrame>
#include <QTimer>
#include <cstdint>
#include <span>

class QLabel;

class TgraficoFrame : public QFrame {
    Q_OBJECT
public:
    // Message numbers, counted from the first application message.
    enum Message : int {
        kMsgZoomIn = 600,
        kMsgZoomOut = 601,
        kMsgScrollLeft = 602,
        kMsgScrollRight = 603,
        kMsgCursor = 604,
    };
    enum class Arrow { Left, Right, Up, Down };

    static constexpr double kZoomIn = 0.8;
    static constexpr double kZoomOut = 1.3333;
    static constexpr int kSamplingIntervalMs = 50;
    // The Y range around the limits: a tenth of their span on each side, the span at least this.
    static constexpr double kMinimumLimitSpan = 1.0;
    static constexpr const char* kTimeIndexesError = "Time indexes must be incremental";

    explicit TgraficoFrame(QWidget* owner = nullptr);

    // Adds a point at X = Cronometro. False when the time lies before the tile's last point (the
    // point is refused, see kTimeIndexesError). Frozen tiles and values that are not finite add
    // nothing and return true.
    bool AddValue(std::uint64_t Cronometro, double Value);
    // Adds a point at the chart's elapsed time.
    bool AddValueNow(double Value);
    // AddValue for each pair in turn, in one go (a whole recorded series). Stops at the first
    // refused time, keeping the points before it, and returns false then.
    bool AddValues(std::span<const std::uint64_t> Cronometro, std::span<const double> Values);
    // The same for points whose keys are the times; a tile without points yet takes the vector
    // over as it is, without a copy.
    bool AddPoints(QVector<QCPGraphData> points);
    // Display precision from a parameter format byte; bytes of other formats change nothing.
    void SetFormato(std::uint8_t Value);

    double Min() const { return fMin; }
    void SetMin(double x);
    double Max() const { return fMax; }
    void SetMax(double x);
    bool Faixa() const { return fFaixa; }
    void SetFaixa(bool on);
    // The limit lines, the limit displays and the red figures need limits that differ: equal
    // ones (a parameter without limits is given 0 and 0) draw no band and never show red.
    bool LimitBand() const { return fFaixa && fMin != fMax; }
    int Precisao() const { return fPrecisao; }
    void SetPrecisao(int n);
    bool Freeze() const { return fFreeze; }
    void SetFreeze(bool on) { fFreeze = on; }
    int Codigo() const { return FCodigo; }
    void SetCodigo(int code) { FCodigo = code; }
    bool isFormated() const { return FisFormated; }
    void SetisFormated(bool on) { FisFormated = on; }
    double Value() const { return FValue; }
    // Newest value; the first write starts sampling it every kSamplingIntervalMs.
    void SetValue(double v);
    quintptr Handle() const { return fHandle; }
    void SetHandle(quintptr handle) { fHandle = handle; }

    // Running values since the first point (none before it).
    bool HasPoints() const { return fRunning.any; }
    double RunningMax() const { return fRunning.high; }
    double RunningMin() const { return fRunning.low; }

    // No points, no running values, blank displays, a new time origin, plot mode and the X axis
    // back to [0, its span]; limits, freeze and sampling are left as they are.
    void Restart();
    // Width of the value line in pixels.
    void SetLineWidth(int width);

    // Captions in language 1 (Portuguese), 2 (Spanish) or 3 (English).
    void SetLanguage(int language);

    StripChart* graf01 = nullptr;
    ValueDisplay* andMaxGraf01 = nullptr;
    ValueDisplay* andAtualGraf01 = nullptr;
    ValueDisplay* andMinGraf01 = nullptr;
    ValueDisplay* vGraf01Sup = nullptr;
    ValueDisplay* vGraf01Inf = nullptr;
    QTimer* tmr = nullptr;

Q_SIGNALS:
    // wParam is the tile's Codigo; lParam the cursor's point index for kMsgCursor, else 0.
    void TileMessage(int message, int wParam, qint64 lParam);

public Q_SLOTS:
    void SpeedButton9Click();  // X zoom in
    void SpeedButton13Click(); // X zoom out
    void SpeedButton1Click();  // Y zoom out
    void SpeedButton2Click();  // Y zoom in
    void updHorGraf01Click(TgraficoFrame::Arrow button);
    void UpDown1Click(TgraficoFrame::Arrow button);
    void graf01CursorChange();
    // Brings the displays up to date with the points added; runs by itself on the next turn of
    // the event loop after points were added.
    void RefreshDisplays();

private:
    bool AddPoint(double x, double Value);
    // The current value and its colour for a value that was added (the running values are
    // taken by the caller).
    void TakeValue(double Value);
    void ApplyLimitRange();
    void ShowLimits();
    void ScheduleRefresh();
    void SetDisplayPrecision(int decimals);
    void Post(Message message, qint64 lParam);
    void tmrTimer();

    double fMax = 0;
    double fMin = 0;
    bool fFaixa = false;
    int fPrecisao = 0;
    bool fFreeze = false;
    int FCodigo = 0;
    bool FisFormated = false;
    double FValue = 0;
    bool FStart = false;
    quintptr fHandle = 0;

    bool fMaxSet = false;
    bool fMinSet = false;
    ValueRange fRunning;
    double fShownCurrent = 0;
    QColor fCurrentColour;
    bool fRefreshQueued = false;

    QLabel* lblMax = nullptr;
    QLabel* lblAtual = nullptr;
    QLabel* lblMin = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
};
