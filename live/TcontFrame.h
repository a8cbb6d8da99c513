#pragma once

// Value tile of one live parameter: its title, the newest value as a number or a text and, for a
// parameter with limits, a LED bar between them with the value coloured against them. The
// receiving side stores values with SetValue; only Update draws.

#include <QColor>
#include <QFrame>
#include <QString>

#include <cstdint>

class LedBar;
class QLabel;
class QToolButton;
class ValueDisplay;

class TcontFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 453, kHeight = 175;

    explicit TcontFrame(QWidget* owner = nullptr);

    // Store the pending value; nothing is drawn.
    void SetValue(std::uint8_t fmt, double vlr);
    void SetValue(std::uint8_t fmt, const QString& vlr);
    void SetValue(std::uint8_t fmt, int vlr);
    // Lays out for the pending format when it is a new one, then draws the pending value.
    void Update();

    std::uint8_t Formato() const { return fFormato; }
    void SetFormato(std::uint8_t v);
    int Precisao() const { return fPrecisao; }
    double Min() const { return fMin; }
    void SetMin(double x);
    double Max() const { return fMax; }
    void SetMax(double x);
    bool VisualGraph() const { return FVisualGraph; }
    void SetVisualGraph(bool Value);
    double UltimoStatus() const { return FUltimoStatus; }
    void SetUltimoStatus(double v) { FUltimoStatus = v; }

    void SetTitulo(const QString& titulo);
    // 1 Portuguese, 2 Spanish, 3 English.
    void SetLanguage(int language);

    // The chart mark (btnGrafico's Tag).
    bool ChartMarked() const { return fChartMarked; }
    void SetChartMarked(bool on);
    QString ChartImageName() const { return fChartImage; }

    // What the tile shows: the figure as drawn, the text value, or the loading caption.
    QString ShownText() const;
    QColor FigureColour() const;
    bool BarShown() const;
    double BarPosition() const;
    QColor BarColour() const;
    QString MinLabel() const;
    QString MaxLabel() const;
    // Layouts applied since the tile was made (one per new format).
    int LayoutCount() const { return fLayouts; }

    // "###0.###" with the user's decimal separator when x has a fraction, else its integer part.
    static QString LimitText(double x);

    int idx = 0;

Q_SIGNALS:
    // The zoom button; the screen takes it queued (the posted message 550).
    void ZoomClick(int idx);

private:
    // A limit bar is drawn only with limits that differ.
    bool HasLimits() const { return FVisualGraph && fMin != fMax; }
    void ShowBarPanel();
    // The value panel in place of the caption, or the caption.
    void ShowValuePanel(bool on);
    void DrawNumber(double value);
    void ShowCaption();

    std::uint8_t fFormato = 0;
    int fPrecisao = 0;
    double fMax = 0;
    double fMin = 0;
    bool FVisualGraph = false;
    double FUltimoStatus = 0;
    QString FVlrString;
    double FVlrReal = 0;
    std::uint8_t FFmt = 0;

    int fLanguage = 1;
    bool fTextLayout = false;
    bool fChartMarked = false;
    QString fChartImage;
    int fLayouts = 0;

    QFrame* pnlMain = nullptr;
    QLabel* lblCaption = nullptr; // pnlMain's caption, seen while pnlValorAtual is hidden
    QLabel* pnlTitulo = nullptr;
    QWidget* pnlValorAtual = nullptr;
    ValueDisplay* iADValorAtual = nullptr;
    QLabel* lblValorAtual = nullptr;
    QToolButton* btnGrafico = nullptr;
    QToolButton* btnZoom = nullptr;
    QWidget* pnlVG = nullptr;
    QLabel* pnlValorMin = nullptr;
    LedBar* iLedBar = nullptr;
    QLabel* pnlValorMax = nullptr;
};
