/*
 * Paints the text elided in the middle to the contents width. The tooltip is kept in step: empty
 * when the text fits, the whole text when it does not.
 */
#include "ui/MiddleElidedLabel.h"

#include "data/ui_text/PlainToolTip.h"

#include <QPainter>
#include <QStyle>

QString MiddleElidedLabel::ShownText() const {
    return fontMetrics().elidedText(text(), Qt::ElideMiddle, contentsRect().width());
}

QSize MiddleElidedLabel::minimumSizeHint() const {
    // Width 0 lets a layout squeeze the label to nothing; the height stays QLabel's own.
    return {0, QLabel::minimumSizeHint().height()};
}

void MiddleElidedLabel::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    const QString shown = ShownText();
    // Set here, where the width the text gets is known; hovering comes after a paint.
    const QString tip = shown == text() ? QString() : PlainToolTip(text());
    // Only a change is applied, so repaints with the same text leave the tooltip alone.
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shown, foregroundRole());
}
