#pragma once

// The update information file as the update wizard reads it. Besides "newversion=" it holds
// an optional "program=<version>" (a newer program is only named, never downloaded) and one
// line per data file:
//
//   file={db}catalogo.db <size> <sha-256 in hex> <source, relative to this file>
//   file={adaptadores}obd.png <size> <sha-256 in hex> adaptadores/obd.png
//
// Lines end in CR, LF or CR LF. Other lines are ignored. A single bad "file=" line refuses the
// whole update.

#include "net/FailureReason.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <optional>
#include <vector>

enum class UpdateFolder { Db, Adaptadores };

struct ControlEntry {
    UpdateFolder folder = UpdateFolder::Db;
    QString name; // a bare file name
    qint64 size = 0;
    QByteArray sha256; // lower-case hex
    QUrl source;       // absolute, on the information file's own server
};

struct ControlFile {
    QString newVersion;
    QString programVersion; // empty when not named
    std::vector<ControlEntry> entries;
};

inline constexpr qint64 kMaxUpdateFileSize = 2LL * 1024 * 1024 * 1024;
inline constexpr qint64 kMaxPictureSize = 16LL * 1024 * 1024;

// nullopt and why when the file is refused.
std::optional<ControlFile> ParseControlFile(const QByteArray& text, const QUrl& controlUrl,
                                            FailureReason* why = nullptr);

// The folder below the data folder ("db", "adaptadores").
QString FolderName(UpdateFolder folder);
// "db/catalogo.db".
QString RelativePath(const ControlEntry& entry);
