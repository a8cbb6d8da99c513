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
};

inline constexpr int kMaxMessageLength = 4002;
inline constexpr int kMessageFormHeight = 128;

MessageLayout LayoutMessageDlg(const QString& msg, QSize iconSize, int buttonCount,
                               const TextMeasure& measure);
MessageLayout LayoutMessageForm(const QString& msg, QSize iconSize, const TextMeasure& measure);
