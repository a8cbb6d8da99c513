/*
 * Splits a stored title into two parts, trimming the blanks around each one.
 */
#include "shell/entry/RecentTitle.h"

#include <QStringList>

namespace {

constexpr int kTitleParts = 3;

QString JoinTrimmed(const QStringList& parts) {
    QStringList trimmed;
    for (const QString& part : parts)
        trimmed.append(part.trimmed());
    return trimmed.join(QStringLiteral(" / "));
}

} // namespace

RecentTitle SplitRecentTitle(const QString& titulo) {
    const QStringList parts = titulo.split(QLatin1Char('/'));
    if (parts.size() > kTitleParts)
        return {JoinTrimmed(parts.first(kTitleParts)),
                parts.sliced(kTitleParts).join(QLatin1Char('/')).trimmed()};
    // With no slash, parts.first(0) is empty, so the title is blank and the whole trimmed text
    // becomes the system.
    return {JoinTrimmed(parts.first(parts.size() - 1)), parts.last().trimmed()};
}
