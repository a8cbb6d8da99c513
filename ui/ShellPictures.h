#pragma once

// Pictures of the shell's screens: button pictures by style, catalogue pictures checked and
// replaced by a placeholder when missing.

#include <QPixmap>
#include <QString>
#include <QStringList>

class QAbstractButton;
class QLabel;

// Makes the shell's own resources (pictures, style sheets, text tables) available.
void InitShellResources();

// A PNG resource of the program (":/img/<name>.png"); null when there is none.
QPixmap ShellPng(const QString& name);

// The style's variant of a button picture: "btnBack" gives "btnBackW" under "Glossy",
// "btnBackB" otherwise.
QPixmap ThemedButtonPng(const QString& base);
// Puts that picture on the button, dimmed while the button is disabled.
void LoadThemedButton(QAbstractButton* button, const QString& base);

// Shown where a picture is missing or its name is refused.
QPixmap PlaceholderPng();

// The connector-location picture for a catalogue code ("-" already replaced by "_"):
// "loc_gen_" + code, or the placeholder when the name is not a bare name or there is no such
// picture. missing (when given) tells whether the placeholder was used.
QPixmap ConnectorPicture(const QString& code, bool* missing = nullptr);

// An adapter picture: the file named by the catalogue ("obd.png" for an empty name) from the
// first of folders that holds it (AdaptadoresFolders()), or the placeholder when the name is not
// a bare name or the file is missing or unreadable.
QPixmap AdapterPicture(const QStringList& folders, const QString& fileName,
                       bool* missing = nullptr);
