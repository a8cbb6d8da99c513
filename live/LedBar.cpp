/*
 * Paints a row of fixed-width segments on black, lit from the left in proportion to where the
 * position sits between the minimum and the maximum. Each setter repaints only when its value
 * changes, and SetPosition only when the number of lit segments changes.
 */
#include "live/LedBar.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

LedBar::LedBar(QWidget* parent) : QWidget(parent) {
    // paintEvent fills the whole rectangle black, so Qt can skip clearing the background.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumHeight(kSegmentSize + 2 * kMargin);
}

void LedBar::SetMinimum(double v) {
    if (v == fMin)
        return;
    fMin = v;
    update();
}

void LedBar::SetMaximum(double v) {
    if (v == fMax)
        return;
    fMax = v;
    update();
}

void LedBar::SetPosition(double v) {
    const int lit = LitSegments();
    fPosition = v;
    if (LitSegments() != lit)
        update();
}

void LedBar::SetSectionColour(const QColor& colour) {
    if (colour == fColour)
        return;
    fColour = colour;
    update();
}

int LedBar::SegmentCount() const {
    // kSpacing is added back because the last segment has no gap after it. A width of 100 gives
    // room 98, and 98 / 7 = 14 segments.
    const int room = width() - 2 * kMargin + kSpacing;
    return std::max(0, room / (kSegmentSize + kSpacing));
}

int LedBar::LitSegments() const {
    if (!(fMax > fMin) || std::isnan(fPosition))
        return 0;
    // Out-of-range positions are clamped. With range 0 to 100 and 14 segments, position 50 lights
    // 7 and position 150 lights all 14.
    const double fraction = std::clamp((fPosition - fMin) / (fMax - fMin), 0.0, 1.0);
    return static_cast<int>(std::lround(fraction * SegmentCount()));
}

void LedBar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const int count = SegmentCount();
    const int lit = LitSegments();
    // Unlit segments use the section colour at a quarter of each channel.
    const QColor unlit =
        QColor::fromRgbF(fColour.redF() * 0.25f, fColour.greenF() * 0.25f, fColour.blueF() * 0.25f);
    const int height = this->height() - 2 * kMargin;
    for (int i = 0; i < count; ++i) {
        const QRect segment(kMargin + i * (kSegmentSize + kSpacing), kMargin, kSegmentSize, height);
        p.fillRect(segment, i < lit ? fColour : unlit);
    }
}
