#pragma once

// The update log: dated lines, the file kept to a bounded size, text from a server made safe to
// print.

#include <QString>
#include <QStringView>
#include <QtGlobal>

inline constexpr qint64 kUpdateLogLimit = 1024 * 1024;
inline constexpr int kServerTextLimit = 256;

// Server text as a log line may hold it: a backslash doubled, a control character as "\x1b", any
// other character that prints nothing as "\u{202e}", and at most limit characters of that,
// followed by "\[cut: <n> characters]" when the text was longer.
QString ServerTextForLog(QStringView text, int limit = kServerTextLimit);

// Appends a dated line. A log that the line would take past limit bytes first moves to
// "<logFile>.1", in place of the one there.
void AppendUpdateLog(const QString& logFile, const QString& text, qint64 limit = kUpdateLogLimit);
