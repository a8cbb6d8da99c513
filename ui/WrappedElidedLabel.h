#pragma once

// A label for a tile's caption: the text wraps over as many lines as the label's height holds,
// a word too long for a line breaks anywhere, and when the text does not fit, the last line
// ends in an ellipsis and the whole text becomes the tooltip. It never asks for more room than
// its tile gives it. text() keeps the whole text.

#include <QLabel>

class WrappedElidedLabel : public QLabel {
public:
    using QLabel::QLabel;

    struct Shown {
        QStringList lines;
        bool elided = false;
    };
    // What the label shows at its present size.
    Shown ShownText() const;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
