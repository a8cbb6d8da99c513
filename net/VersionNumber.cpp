/*
 * Turns "a.b.c.d" text into one comparable number, takes the offered version's text out of the
 * update information file's raw bytes, and reads the running program's own version through the
 * resource helpers.
 */
#include "net/VersionNumber.h"

#include "data/ResourceHelpers.h"

#include <QRegularExpression>

std::optional<qint64> VersionNumber(const QString& text) {
    static const QRegularExpression pattern(
        QStringLiteral("^([0-9]{1,9})\\.([0-9]{1,9})\\.([0-9]{1,9})\\.([0-9]{1,9})$"));
    const QRegularExpressionMatch match = pattern.match(text.trimmed());
    if (!match.hasMatch())
        return std::nullopt;
    qint64 number = 0;
    constexpr qint64 weights[] = {1000000, 10000, 100, 1};
    for (int i = 0; i < 4; ++i)
        number += match.captured(i + 1).toLongLong() * weights[i];
    return number;
}

std::optional<QString> NewVersionText(const QByteArray& controlFile) {
    static const QByteArray key("newversion=");
    const qsizetype start = controlFile.indexOf(key);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + key.size();
    // Only a carriage return ends the value, so a file whose lines end in a bare line feed yields
    // nothing.
    const qsizetype end = controlFile.indexOf('\r', from);
    if (end < 0)
        return std::nullopt;
    return QString::fromUtf8(controlFile.mid(from, end - from));
}

qint64 OwnVersionNumber() {
    // A missing or malformed FileVersion counts as 0.
    return VersionNumber(GetVersionInfoValue(QStringLiteral("FileVersion"))).value_or(0);
}
