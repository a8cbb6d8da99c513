#pragma once

// Sizes and positions of the message dialog and the message window, in pixels, computed from
// text measurements so that the arithmetic does not depend on the fonts installed.

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <vector>

struct TextMeasure {
    // Width of the text set on one line.
    std::function<int(const QString&)> lineWidth;
    // Height of one line.
    int lineHeight = 0;
    // Height of the text word-wrapped at the given width.
    std::function<int(const QString&, int width)> wrappedHeight;
};

struct MessageLayout {
    int width = 0;        // the window's width
    int clientHeight = 0; // the window's height
    QRect icon;           // empty when there is no icon
    QRect label;
    QString text; // the message as shown (at most kMaxMessageLength characters)
    std::vector<QRect> buttons;
    // The text is taller than the label: it scrolls inside the label's place.
    bool scrolls = false;
};

inline constexpr int kMaxMessageLength = 4002;
inline constexpr int kMessageFormHeight = 128;

// availableHeight: the most the window's height may be, so that it stays inside its screen's
// available area; a text that needs more scrolls.
MessageLayout LayoutMessageDlg(const QString& msg, QSize iconSize, int buttonCount,
                               const TextMeasure& measure, int availableHeight);
MessageLayout LayoutMessageForm(const QString& msg, QSize iconSize, const TextMeasure& measure,
                                int availableHeight);
