#pragma once

// The version of the last update applied, kept in the data folder, so that an update of the
// data alone is not offered again at every start.

#include <QString>
#include <QtGlobal>

// DataRoot()/applied-update.txt.
QString UpdateRecordPath();
// 0 when there is no record or it is unreadable.
qint64 ReadUpdateRecord(const QString& path = UpdateRecordPath());
bool WriteUpdateRecord(const QString& version, const QString& path = UpdateRecordPath());
