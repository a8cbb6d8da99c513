#pragma once

// The unified chart: up to six live parameters on one elapsed-time axis, each in its own colour,
// with a values panel at the left (colour mark, title and value per channel). Every 10 ms it
// takes the newest value of each channel, rounded to the channel's decimals, at one time point.

#include <QColor>
#include <QFrame>
#include <QString>

#include <array>

class QLabel;
class QTimer;
class StripChart;
class ValueDisplay;

class TgraficoFrameUnificado : public QFrame {
    Q_OBJECT
public:
    static constexpr int kChannels = 6;
    static constexpr int kSamplingIntervalMs = 10;
    static constexpr double kZoomIn = 0.8;
    static constexpr double kZoomOut = 1.3333;
    static constexpr double kInitialSpan = 10;
    enum class Arrow { Left, Right, Up, Down };

    explicit TgraficoFrameUnificado(QWidget* owner = nullptr);

    // Newest value of a channel; ignored while frozen. The first call starts the sampling. A
    // value that is not finite is sampled as a gap.
    void AddValue(int Canal, double Value);
    // Takes a time point at the elapsed time now.
    void IncIndexTimeElapsed();
    // One tick of the sampling: unless frozen, a time point with every channel's rounded value.
    void SampleNow();

    bool Freeze() const { return fFreeze; }
    void SetFreeze(bool on) { fFreeze = on; }
    int TotalCanais() const { return FTotalCanais; }
    void SetTotalCanais(int n) { FTotalCanais = n; }

    // Channel 0 exists from the start; a higher channel adds the channels up to it. Shows the
    // channel's colour mark, title and value display.
    void SetupChannel(int c, const QString& title, const QColor& colour, int width, int decimals);
    // Cursor mode with the values panel shown, or back to plot mode.
    void SetCursorMode(bool on);
    // No data, plot mode, a new time origin, not frozen, and the X axis back to [0, 10].
    void Restart();
    void ResetElapsedStartTime();

    // v rounded to decimals places, halves to the even neighbour; a value too large to round
    // exactly is returned as it is, one that is not finite as not a number.
    static double RoundHalfEven(double v, int decimals);

    std::array<int, kChannels> precisao{};
    int IndexTimeElapsed = 0;

    StripChart* graf01 = nullptr;
    QWidget* PnlGValores = nullptr;
    std::array<ValueDisplay*, kChannels> V{};
    std::array<QLabel*, kChannels> lblV{};
    std::array<QFrame*, kChannels> Shape{};
    QTimer* tmr = nullptr;

public Q_SLOTS:
    void SpeedButton9Click();  // X zoom in
    void SpeedButton13Click(); // X zoom out
    void SpeedButton1Click();  // Y zoom out
    void SpeedButton2Click();  // Y zoom in
    void updHorGraf01Click(TgraficoFrameUnificado::Arrow button);
    void UpDown1Click(TgraficoFrameUnificado::Arrow button);
    void graf01CursorChange();

private:
    void tmrTimer();
    int RealChannels() const;

    bool fFreeze = false;
    std::array<double, kChannels> FValues{};
    std::array<bool, kChannels> fHasValue{};
    int FTotalCanais = 0;
    bool FStarted = false;
    double fTimePoint = 0;
};
