/*
 * Keeps the last applied version as one line of text in the data folder; reading parses it with
 * VersionNumber, and writing replaces the whole file through QSaveFile.
 */
#include "net/UpdateRecord.h"

#include "data/DataRoot.h"
#include "net/VersionNumber.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

QString UpdateRecordPath() {
    return QDir(DataRoot()).filePath(QStringLiteral("applied-update.txt"));
}

qint64 ReadUpdateRecord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // At most 64 bytes are read; text that does not parse gives 0.
    return VersionNumber(QString::fromUtf8(file.read(64))).value_or(0);
}

bool WriteUpdateRecord(const QString& version, const QString& path) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    file.write(version.trimmed().toUtf8() + '\n');
    // commit puts the new file in place only when every write succeeded, so a failed write leaves
    // the old record.
    return file.commit();
}
