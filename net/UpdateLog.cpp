/*
 * Formats server text for the log and appends dated lines to a log file of bounded size.
 * ServerTextForLog walks the text one code point at a time, and Escaped turns each into a
 * printable piece. Output stops before the piece that would pass the limit, and a cut marker
 * follows. AppendUpdateLog moves a full log to ".1" before writing.
 */
#include "net/UpdateLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <system_error>

namespace {

QString Escaped(char32_t c, QStringView original) {
    // The backslash is doubled first, so the escapes produced below cannot be confused with a
    // backslash in the text.
    if (c == U'\\')
        return QStringLiteral("\\\\");
    const QChar::Category category = QChar::category(c);
    if (category == QChar::Other_Control)
        return QStringLiteral("\\x%1").arg(static_cast<uint>(c), 2, 16, QLatin1Char('0'));
    // Line and paragraph separators are escaped even though they print, since they would break a
    // log line; the code point takes at least four hex digits.
    if (!QChar::isPrint(c) || category == QChar::Separator_Line ||
        category == QChar::Separator_Paragraph)
        return QStringLiteral("\\u{%1}").arg(static_cast<uint>(c), 4, 16, QLatin1Char('0'));
    return original.toString();
}

} // namespace

QString ServerTextForLog(QStringView text, int limit) {
    QString safe;
    qsizetype i = 0;
    while (i < text.size()) {
        char32_t c = text[i].unicode();
        qsizetype width = 1;
        // A surrogate pair forms one code point and is escaped or kept whole; a lone surrogate is
        // taken by itself.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(text[i], text[i + 1]);
            width = 2;
        }
        const QString piece = Escaped(c, text.mid(i, width));
        // The limit counts escaped output in UTF-16 units, and no piece is split, so the result
        // may end a few units short of the limit.
        if (safe.size() + piece.size() > limit)
            break;
        safe += piece;
        i += width;
    }
    // The count is the original text's length in UTF-16 units, not the escaped length.
    if (i < text.size())
        safe += QStringLiteral("\\[cut: %1 characters]").arg(text.size());
    return safe;
}

void AppendUpdateLog(const QString& logFile, const QString& text, qint64 limit) {
    QDir().mkpath(QFileInfo(logFile).absolutePath());
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    const QByteArray line = (stamp + QLatin1Char(' ') + text + QLatin1Char('\n')).toUtf8();
    const qint64 size = QFileInfo(logFile).size();
    QIODevice::OpenMode mode = QIODevice::Append;
    // A missing or empty log is never moved, so a single line longer than limit is still written.
    if (size > 0 && size + line.size() > limit) {
        std::error_code error;
        // std::filesystem::rename replaces an existing ".1", so only one older log is kept.
        std::filesystem::rename(QFile::encodeName(logFile).toStdString(),
                                QFile::encodeName(logFile + QStringLiteral(".1")).toStdString(),
                                error);
        // A log that cannot move aside starts again rather than grow without end.
        if (error)
            mode = QIODevice::WriteOnly | QIODevice::Truncate;
    }
    QFile log(logFile);
    if (log.open(mode | QIODevice::Text))
        log.write(line);
}
