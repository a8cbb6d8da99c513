#pragma once

// Texts of the recorder's messages: the shared table's text for the key in the active language,
// else the recorder's own table (messages the shared table does not carry).

#include <QString>

QString RecorderText(const QString& key);
QString RecorderText(const char* key);
