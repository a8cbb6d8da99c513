#pragma once

// The screens' own translation tables, loaded once and linked to the shared dispatcher.

#include <QString>

class TextTable;

// The table of a screen ("TfrmMotrix3", "TparametroFrame" ...), following the active language
// of Lang's dispatcher. Needs Lang.
const TextTable& ScreenTable(const QString& screen);

// Shorthand for ScreenTable(screen).GetTextOrDefault(key).
QString ScreenText(const QString& screen, const QString& key);
