#pragma once

// Versions of four decimal numbers, "a.b.c.d", compared as a·1000000 + b·10000 + c·100 + d.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <optional>

// Exactly four dot-separated runs of 1 to 9 digits, blanks around the whole trimmed.
std::optional<qint64> VersionNumber(const QString& text);

// The update information file's version: the text after the first "newversion=" up to the next
// carriage return. Nothing without the key or without a carriage return after it.
std::optional<QString> NewVersionText(const QByteArray& controlFile);

// The running program's version number ("FileVersion").
qint64 OwnVersionNumber();
