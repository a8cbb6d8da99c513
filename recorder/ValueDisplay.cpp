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
    fColour = colour;
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::black);
    p.setColor(QPalette::WindowText, colour);
    setPalette(p);
}

void ValueDisplay::Show() {
    setText(fHasNumber ? QString::number(fNumber, 'f', fPrecision) : QString());
}
