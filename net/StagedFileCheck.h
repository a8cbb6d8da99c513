#pragma once

// Checks of a downloaded file's content before it may replace the program's data.

#include "net/FailureReason.h"

#include <QString>
#include <QStringList>

// Header format bytes 1 and 1 (never WAL), opens read-only without side files, passes SQLite's
// quick check and holds every table of the catalogue schema with every column the schema gives it.
bool CatalogueFileUsable(const QString& path, FailureReason* why = nullptr);
// Loads as a PNG picture of a sane size.
bool PictureFileUsable(const QString& path, FailureReason* why = nullptr);

// The tables the catalogue schema creates.
QStringList CatalogueTableNames();
