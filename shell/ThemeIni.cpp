/*
 * Finds, reads and writes the theme settings file under the data root. Reading goes through
 * QSettings in INI format, and each key falls back to the struct's own default. Writing builds the
 * two-section text by hand and sends it through QSaveFile, so the old file is replaced only when
 * commit succeeds.
 */
#include "shell/ThemeIni.h"

#include "data/DataRoot.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

QString ThemeIniPath() {
    return QDir(DataRoot()).filePath(QString::fromLatin1(kThemeIniFileName));
}

std::optional<ThemeIni> ReadThemeIni(const QString& path) {
    // A missing path and a directory both give nullopt rather than defaults.
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    const QSettings ini(path, QSettings::IniFormat);
    ThemeIni theme;
    theme.Name = ini.value(QStringLiteral("THEME/NAME"), theme.Name).toString();
    theme.Snd1 = ini.value(QStringLiteral("SOUNDS/SND1"), theme.Snd1).toBool();
    return theme;
}

bool WriteThemeIni(const QString& path, const ThemeIni& theme) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    const QString text =
        QStringLiteral("[THEME]\nNAME=%1\n\n[SOUNDS]\nSND1=%2\n")
            .arg(theme.Name, theme.Snd1 ? QStringLiteral("true") : QStringLiteral("false"));
    file.write(text.toUtf8());
    return file.commit();
}
