#pragma once

// A one-line label that never asks for more width than it gets: a text wider than the label is
// shown elided in the middle, so that its beginning and its end stay readable, and the whole
// text becomes the tooltip. text() keeps the whole text.

#include <QLabel>

class MiddleElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    // What the label shows at its present width.
    QString ShownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
