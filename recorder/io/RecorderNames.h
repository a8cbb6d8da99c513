#pragma once

// Names of downloaded recordings: the plate, an underscore and the local time "YYYYMMDDHHNNSS",
// with ".VLM" for the data and ".CFG" for the configuration.

#include <QDateTime>
#include <QString>

inline constexpr const char* kVlmExtension = ".VLM";
inline constexpr const char* kCfgExtension = ".CFG";

// Letters A-Z, a-z and digits only (empty is allowed: no plate typed).
bool IsValidPlate(const QString& plate);

// plate + "_" + the time as yyyyMMddHHmmss.
QString RecordingName(const QString& plate, const QDateTime& when);

// name, or name + "_2", "_3" ... : the first whose ".VLM" and ".CFG" are both free in folder.
QString UniqueRecordingName(const QString& folder, const QString& name);
