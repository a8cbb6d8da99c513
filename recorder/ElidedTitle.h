#pragma once

// A chart's title that never asks for more width than the chart gives it: a text wider than its
// room is drawn elided in the middle, so that the number at its start and the unit at its end
// stay readable. text() keeps the whole text.

#include "recorder/QCustomPlotInclude.h"

class ElidedTitle : public QCPTextElement {
public:
    using QCPTextElement::QCPTextElement;

    // What the title shows at its present width.
    QString ShownText() const;

protected:
    void draw(QCPPainter* painter) override;
    QSize minimumOuterSizeHint() const override;
};
