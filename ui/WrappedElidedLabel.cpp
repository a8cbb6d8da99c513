#include "ui/WrappedElidedLabel.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>

WrappedElidedLabel::Shown WrappedElidedLabel::ShownText() const {
    const QRect area = contentsRect();
    const QFontMetrics metrics = fontMetrics();
    const QString whole = text();
    Shown shown;
    if (whole.isEmpty() || area.width() <= 0)
        return shown;
    const int maxLines = std::max(1, area.height() / metrics.lineSpacing());

    QTextLayout layout(whole, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(area.width());
        const bool last = line.textStart() + line.textLength() >= whole.size();
        if (!last && shown.lines.size() + 1 == maxLines) {
            // The last line that fits takes the rest of the text, with the ellipsis.
            const QString rest = whole.mid(line.textStart()).simplified();
            shown.lines << metrics.elidedText(rest, Qt::ElideRight, area.width());
            shown.elided = true;
            break;
        }
        shown.lines << whole.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return shown;
}

QSize WrappedElidedLabel::minimumSizeHint() const {
    return {0, 0};
}

void WrappedElidedLabel::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    const Shown shown = ShownText();
    // Set here, where the room the text gets is known; hovering comes after a paint.
    const QString tip = shown.elided ? text() : QString();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shown.lines.join(QLatin1Char('\n')), foregroundRole());
}
