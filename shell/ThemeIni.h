#pragma once

// "theme.ini": the visual style's name and the notice-sound choice.

#include <QString>

#include <optional>

struct ThemeIni {
    QString Name = QStringLiteral("Glossy"); // THEME/NAME
    bool Snd1 = true;                        // SOUNDS/SND1
};

inline constexpr const char* kThemeIniFileName = "theme.ini";

// DataRoot()/theme.ini
QString ThemeIniPath();

// The file's values, each key's default when it is missing; nothing when the file is absent.
std::optional<ThemeIni> ReadThemeIni(const QString& path);
// Written aside and renamed; false when it cannot be written.
bool WriteThemeIni(const QString& path, const ThemeIni& theme);
