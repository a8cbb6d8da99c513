#pragma once

// Pictures from the program's resources and its version.

#include <QPixmap>
#include <QString>

class QLabel;

// Empty at start; appended by the make tiles to their icon names.
extern QString ImageNameSuffix;

// The PNG resource of that name (":/img/<name>.png"); a null pixmap when there is none.
QPixmap PngResource(const QString& name);
// Shows the PNG resource in the label; false (and the label emptied) when there is none.
bool LoadPngResource(QLabel* image, const QString& name);

// The white variant under the style "Glossy", the black one otherwise: "btnBack" gives
// "btnBackW" / "btnBackB", "Chart_24_" gives "Chart_24_w" / "Chart_24_b".
QString ThemedPngName(const QString& base, bool glossy);

// One value of the program's version: "FileVersion" and "ProductVersion" give the version
// set in the build; any other key an empty text.
QString GetVersionInfoValue(const QString& Key);

// Makes the program's resources available (called by the helpers that read them).
void InitMotrix3Resources();
