#include "ui/WrappedElidedLabel.h"

#include "data/ui_text/PlainToolTip.h"

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <limits>

WrappedElidedLabel::Shown WrappedElidedLabel::ShownText() const {
    const QRect area = contentsRect();
    return Wrapped(area.width(), std::max(1, area.height() / fontMetrics().lineSpacing()));
}

void WrappedElidedLabel::SetElideMode(Qt::TextElideMode mode) {
    fElideMode = mode;
    update();
}

WrappedElidedLabel::Shown WrappedElidedLabel::Wrapped(int width, int maxLines) const {
    const QFontMetrics metrics = fontMetrics();
    const QString whole = text();
    Shown shown;
    if (whole.isEmpty() || width <= 0)
        return shown;

    // The layout breaks lines only at the line separator; the indices stay those of the text.
    QTextLayout layout(QString(whole).replace(QLatin1Char('\n'), QChar::LineSeparator), font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        const bool last = line.textStart() + line.textLength() >= whole.size();
        if (!last && shown.lines.size() + 1 == maxLines) {
            // The last line that fits takes the rest of the text, with the ellipsis.
            const QString rest = whole.mid(line.textStart()).simplified();
            shown.lines << metrics.elidedText(rest, fElideMode, width);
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

int WrappedElidedLabel::heightForWidth(int width) const {
    if (!wordWrap())
        return QLabel::heightForWidth(width);
    // Frame and margins take the same room at any size.
    const int lines = static_cast<int>(
        Wrapped(width - (this->width() - contentsRect().width()), std::numeric_limits<int>::max())
            .lines.size());
    return std::max(1, lines) * fontMetrics().lineSpacing() + height() - contentsRect().height();
}

void WrappedElidedLabel::paintEvent(QPaintEvent* event) {
    Q_UNUSED(event);
    const Shown shown = ShownText();
    // Set here, where the room the text gets is known; hovering comes after a paint.
    const QString tip = shown.elided ? PlainToolTip(text()) : QString();
    if (toolTip() != tip)
        setToolTip(tip);
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), static_cast<int>(alignment()), palette(),
                          isEnabled(), shown.lines.join(QLatin1Char('\n')), foregroundRole());
}
