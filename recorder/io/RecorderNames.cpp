/*
 * Builds and checks recording names. A plate is checked character by character, and a name joins
 * the plate to the time. UniqueRecordingName appends a counter until neither the data file nor the
 * configuration file exists.
 */
#include "recorder/io/RecorderNames.h"

#include <QDir>
#include <QFileInfo>

bool IsValidPlate(const QString& plate) {
    for (QChar c : plate) {
        const char16_t u = c.unicode();
        // Only ASCII letters and digits pass, so an accented letter or a space fails the plate.
        const bool ok =
            (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9');
        if (!ok)
            return false;
    }
    return true;
}

QString RecordingName(const QString& plate, const QDateTime& when) {
    return plate + QLatin1Char('_') + when.toString(QStringLiteral("yyyyMMddHHmmss"));
}

QString UniqueRecordingName(const QString& folder, const QString& name) {
    const QDir dir(folder);
    const auto taken = [&dir](const QString& candidate) {
        return QFileInfo::exists(dir.filePath(candidate + QLatin1String(kVlmExtension))) ||
               QFileInfo::exists(dir.filePath(candidate + QLatin1String(kCfgExtension)));
    };
    if (!taken(name))
        return name;
    // If "ABC_x" is taken, "ABC_x_2" is tried, then "_3", and so on; the loop ends only at a free
    // pair.
    for (int n = 2;; ++n) {
        const QString candidate = name + QLatin1Char('_') + QString::number(n);
        if (!taken(candidate))
            return candidate;
    }
}
