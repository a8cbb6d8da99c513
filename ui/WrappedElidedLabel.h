#pragma once

// A label for a tile's caption: the text wraps over as many lines as the label's height holds,
// a word too long for a line breaks anywhere, and when the text does not fit, the last line
// holds an ellipsis (at its end, or in its middle to keep the text's end) and the whole text
// becomes the tooltip. It never asks for more room than its tile gives it. text() keeps the whole
// text; a line break in it starts a new line.
//
// With word wrap set, the label asks its layout for the height of all its lines at the width it
// gets (height for width), so that a paragraph shows whole however long its words are.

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
    // Qt::ElideMiddle keeps a text's end too (a title's unit): the last line that fits shows the
    // rest of the text elided in its middle. Qt::ElideRight (the default) ends it in an ellipsis.
    void SetElideMode(Qt::TextElideMode mode);
    QSize minimumSizeHint() const override;
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The text's lines at a contents width of `width`, the last of at most maxLines elided.
    Shown Wrapped(int width, int maxLines) const;

    Qt::TextElideMode fElideMode = Qt::ElideRight;
};
