#include "data/ui_text/PlainToolTip.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <QToolTip>

#include <algorithm>

namespace {

// Well inside the smallest screen (1366x768) wherever the tooltip is placed.
constexpr int kMaxWidth = 600;
constexpr int kMaxHeight = 400;

// The lines of one paragraph at kMaxWidth, without the blanks a line ends at.
QStringList Wrapped(const QString& paragraph, const QFont& font) {
    QStringList lines;
    QTextLayout layout(paragraph, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(kMaxWidth);
        QString shown = paragraph.mid(line.textStart(), line.textLength());
        while (!shown.isEmpty() && shown.back().isSpace())
            shown.chop(1);
        lines << shown;
    }
    layout.endLayout();
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

} // namespace

QString PlainToolTip(const QString& text) {
    if (text.isEmpty())
        return {};
    const QFont font = QToolTip::font();
    QStringList lines;
    for (const QString& paragraph : text.split(QLatin1Char('\n')))
        lines << Wrapped(paragraph, font);
    const QFontMetrics metrics(font);
    const int maxLines = std::max(1, kMaxHeight / metrics.lineSpacing());
    if (lines.size() > maxLines) {
        lines.resize(maxLines);
        lines.back() = metrics.elidedText(lines.back() + QChar(0x2026), Qt::ElideRight, kMaxWidth);
    }
    // Rich text, so that Qt never reads the text itself as markup; "pre" keeps every blank and
    // breaks lines only where they end (a plain text label would break them again at a "/").
    return QStringLiteral("<p style='white-space:pre'>") +
           lines.join(QLatin1Char('\n')).toHtmlEscaped() + QStringLiteral("</p>");
}
