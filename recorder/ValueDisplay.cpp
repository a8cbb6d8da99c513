#include "recorder/ValueDisplay.h"

#include <algorithm>

ValueDisplay::ValueDisplay(const QColor& colour, int pointSize, QWidget* parent)
    : QLabel(parent), fColour(colour) {
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setAutoFillBackground(true);
    QFont f = font();
    f.setPointSize(pointSize);
    f.setBold(true);
    setFont(f);
    SetFigureColour(colour);
}

void ValueDisplay::SetNumber(double value) {
    fNumber = value;
    fHasNumber = true;
    Show();
}

void ValueDisplay::Clear() {
    fHasNumber = false;
    Show();
}

void ValueDisplay::SetPrecision(int decimals) {
    fPrecision = std::clamp(decimals, 0, 15);
    Show();
}

void ValueDisplay::SetFigureColour(const QColor& colour) {
    if (colour == fColour && !styleSheet().isEmpty())
        return;
    fColour = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
    // A style sheet's text colour (the visual styles colour every widget's text) would win over
    // the palette; the display's own sheet wins over theirs.
    setStyleSheet(QStringLiteral("color: %1; background-color: #000000;").arg(colour.name()));
}

void ValueDisplay::Show() {
    setText(fHasNumber ? QString::number(fNumber, 'f', fPrecision) : QString());
}
