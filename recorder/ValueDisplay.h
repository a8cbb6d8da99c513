#pragma once

// A number display: a figure with a fixed number of decimals, on black unless told otherwise.

#include <QColor>
#include <QLabel>
#include <QLocale>

// The user's locale without group separators: every figure on a screen shows its decimals with
// it, as the chart axes beside the figures do.
QLocale FigureLocale();

class ValueDisplay : public QLabel {
    Q_OBJECT
public:
    explicit ValueDisplay(const QColor& colour, int pointSize, QWidget* parent = nullptr);

    // Shows the number with the current precision in FigureLocale(); Clear() shows nothing.
    void SetNumber(double value);
    void Clear();
    bool HasNumber() const { return fHasNumber; }
    double Number() const { return fNumber; }

    int Precision() const { return fPrecision; }
    void SetPrecision(int decimals);

    QColor FigureColour() const { return fColour; }
    void SetFigureColour(const QColor& colour);
    QColor BackgroundColour() const { return fBackground; }
    void SetBackgroundColour(const QColor& colour);

private:
    void Show();
    void ApplyColours();

    double fNumber = 0;
    bool fHasNumber = false;
    int fPrecision = 2;
    QColor fColour;
    QColor fBackground = Qt::black;
};
