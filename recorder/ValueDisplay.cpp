/*
 * A bold, right-aligned QLabel that shows one number with a fixed count of decimals. SetNumber,
 * Clear and SetPrecision each end in Show, which rebuilds the text from the stored number, flag
 * and precision. The two colour setters end in ApplyColours, which writes both the palette and a
 * style sheet.
 */
#include "recorder/ValueDisplay.h"

#include <algorithm>

QLocale FigureLocale() {
    QLocale locale;
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale;
}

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
    // Precision is held within 0 to 15, so SetPrecision(20) shows 15 decimals and -1 shows none.
    fPrecision = std::clamp(decimals, 0, 15);
    Show();
}

void ValueDisplay::SetFigureColour(const QColor& colour) {
    // The constructor passes the colour it has just stored, so the empty style sheet is what lets
    // that first call apply the colours.
    if (colour == fColour && !styleSheet().isEmpty())
        return;
    fColour = colour;
    ApplyColours();
}

void ValueDisplay::SetBackgroundColour(const QColor& colour) {
    if (colour == fBackground)
        return;
    fBackground = colour;
    ApplyColours();
}

void ValueDisplay::ApplyColours() {
    QPalette p = palette();
    p.setColor(QPalette::Window, fBackground);
    p.setColor(QPalette::WindowText, fColour);
    setPalette(p);
    // A style sheet's text colour (the visual styles colour every widget's text) would win over
    // the palette; the display's own sheet wins over theirs.
    setStyleSheet(
        QStringLiteral("color: %1; background-color: %2;").arg(fColour.name(), fBackground.name()));
}

void ValueDisplay::Show() {
    // With no number the text is empty; 1234.5 at precision 2 shows as "1234.50" in an English
    // locale, with no group separator.
    setText(fHasNumber ? FigureLocale().toString(fNumber, 'f', fPrecision) : QString());
}
