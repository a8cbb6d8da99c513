#include "data/MessageLayout.h"

#include <algorithm>

namespace {

constexpr int kButtonWidth = 150;
constexpr int kButtonHeight = 50;
constexpr int kButtonGap = 10;
constexpr int kMargin = 10;
constexpr int kMaxWidth = 750;

// Common to both windows: the icon, the shortened text and the label's first placement.
MessageLayout Start(const QString& msg, QSize iconSize, const TextMeasure& measure) {
    MessageLayout l;
    l.width = measure.lineWidth(msg) + 200;
    if (!iconSize.isEmpty())
        l.icon = QRect(kMargin, kMargin, iconSize.width(), iconSize.height());
    l.text = msg.left(kMaxMessageLength);
    return l;
}

int IconWidth(const MessageLayout& l) {
    return l.icon.isEmpty() ? 0 : l.icon.width();
}

int IconHeight(const MessageLayout& l) {
    return l.icon.isEmpty() ? 0 : l.icon.height();
}

// The label's height: what the window's own rule gives, but never short of the text wrapped at
// the label's width (a long text, a line break in a catalogue text: the text is never cut) nor
// lower than the icon.
int LabelHeight(const MessageLayout& l, int labelWidth, int byRule, const TextMeasure& measure) {
    int height = byRule;
    if (measure.wrappedHeight)
        height = std::max(height, measure.wrappedHeight(l.text, labelWidth));
    return std::max(height, IconHeight(l));
}

} // namespace

MessageLayout LayoutMessageDlg(const QString& msg, QSize iconSize, int buttonCount,
                               const TextMeasure& measure, int availableHeight) {
    MessageLayout l = Start(msg, iconSize, measure);
    const int n = std::max(buttonCount, 0);
    const int rowWidth = n > 0 ? n * kButtonWidth + (n - 1) * kButtonGap : 0;
    if (rowWidth + 2 * kMargin > l.width)
        l.width = rowWidth + 2 * kMargin;

    int labelWidth = l.width - IconWidth(l) - 30;
    int labelHeight = measure.lineHeight;
    if (labelWidth > 650) {
        labelWidth = 600;
        labelHeight = ((measure.lineWidth(l.text) + 200) / 600) * measure.lineHeight;
    }
    labelHeight = LabelHeight(l, labelWidth, labelHeight, measure);
    // The buttons' row below the label stays on the screen; the text scrolls instead.
    const int room = std::max(availableHeight - 100, std::max(measure.lineHeight, IconHeight(l)));
    if (labelHeight > room) {
        labelHeight = room;
        l.scrolls = true;
    }
    l.label = QRect(IconWidth(l) + 20, kMargin, labelWidth, labelHeight);
    l.clientHeight = labelHeight + 100;

    if (n * kButtonWidth + 50 > l.width)
        l.width = n * kButtonWidth + 100;
    l.width = std::min(l.width, kMaxWidth);

    const int left = (l.width - rowWidth) / 2;
    for (int i = 0; i < n; ++i)
        l.buttons.emplace_back(left + i * (kButtonWidth + kButtonGap), l.clientHeight - 60,
                               kButtonWidth, kButtonHeight);
    return l;
}

MessageLayout LayoutMessageForm(const QString& msg, QSize iconSize, const TextMeasure& measure,
                                int availableHeight) {
    MessageLayout l = Start(msg, iconSize, measure);
    // Scanner and catalogue texts can be long: the window keeps the dialog's greatest width and
    // grows downwards for the wrapped lines instead.
    l.width = std::min(l.width, kMaxWidth);
    const int labelWidth = l.width - IconWidth(l) - 30;
    int labelHeight = LabelHeight(l, labelWidth, measure.lineHeight, measure);
    const int room = std::max(availableHeight, kMessageFormHeight) - 2 * kMargin;
    if (labelHeight > room) {
        labelHeight = room;
        l.scrolls = true;
    }
    l.label = QRect(IconWidth(l) + 20, kMargin, labelWidth, labelHeight);
    l.clientHeight = std::max(kMessageFormHeight, labelHeight + 2 * kMargin);
    return l;
}
