/*
 * Collects the settings file and everything below "VLM" and "log" in the program folder as
 * relative paths, and moves each one to the same relative place under the data root. Each file is
 * moved as a verified copy followed by removal of the source. The outcome of each file goes into
 * the moved or left list. Afterwards the emptied folders are removed, deepest first.
 */
#include "data/UserDataMove.h"

#include "data/DataRoot.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr qint64 kChunk = 1 << 16;

// True when both files hold the same bytes; a file that cannot be read is never the same.
bool SameContent(const QString& a, const QString& b) {
    QFile first(a);
    QFile second(b);
    // Files of different sizes are told apart before any bytes are read.
    if (!first.open(QIODevice::ReadOnly) || !second.open(QIODevice::ReadOnly) ||
        first.size() != second.size())
        return false;
    for (;;) {
        const QByteArray x = first.read(kChunk);
        const QByteArray y = second.read(kChunk);
        if (x != y || first.error() != QFileDevice::NoError ||
            second.error() != QFileDevice::NoError)
            return false;
        // The sizes are equal, so both reads come back empty together only at the end, after every
        // chunk has matched.
        if (x.isEmpty())
            return true;
    }
}

// Copies from into the new file to; empty on success, else why not.
QString Copy(const QString& from, const QString& to) {
    QFile in(from);
    if (!in.open(QIODevice::ReadOnly))
        return in.errorString();
    // Creates any missing parent folders of the target, such as "VLM/<subfolder>".
    if (!QDir().mkpath(QFileInfo(to).absolutePath()))
        return QStringLiteral("cannot create %1").arg(QFileInfo(to).absolutePath());
    // A failed copy is never committed, so no partial file is left under the target name.
    QSaveFile out(to);
    if (!out.open(QIODevice::WriteOnly))
        return out.errorString();
    for (;;) {
        const QByteArray chunk = in.read(kChunk);
        if (in.error() != QFileDevice::NoError)
            return in.errorString();
        if (chunk.isEmpty())
            break;
        if (out.write(chunk) != chunk.size())
            return out.errorString();
    }
    if (!out.commit())
        return out.errorString();
    return {};
}

// Moves one file; empty on success, else why it stayed.
QString MoveFile(const QString& from, const QString& to) {
    // When the target exists, identical content only removes the source. Different content keeps
    // both files where they are.
    if (QFileInfo::exists(to)) {
        if (!SameContent(from, to))
            return QStringLiteral("a different file of that name is in the data folder");
    } else {
        const QString error = Copy(from, to);
        if (!error.isEmpty())
            return error;
        // The fresh copy is read back and compared, and a differing copy is deleted so that the
        // source remains the only one.
        if (!SameContent(from, to)) {
            QFile::remove(to);
            return QStringLiteral("the copy differs from the original");
        }
    }
    QFile source(from);
    if (!source.remove())
        return source.errorString();
    return {};
}

} // namespace

UserDataMove MoveUserDataToDataRoot(const QString& programFolder, const QString& dataRoot) {
    UserDataMove result;
    const QDir program(programFolder);
    const QDir data(dataRoot);
    // An empty program folder, or one that is the data root itself, moves nothing.
    if (programFolder.isEmpty() || QFileInfo(programFolder) == QFileInfo(dataRoot))
        return result;

    QStringList files;
    QStringList folders;
    if (QFileInfo(program.filePath(QString::fromLatin1(kSettingsFileName))).isFile())
        files << QString::fromLatin1(kSettingsFileName);
    for (const QString& top : {QStringLiteral("VLM"), QStringLiteral("log")}) {
        if (!QFileInfo(program.filePath(top)).isDir())
            continue;
        folders << top;
        // Hidden and system entries are included so that no file is left behind unlisted. A
        // symbolic link to a folder is listed as a file rather than walked as a folder.
        QDirIterator it(program.filePath(top),
                        QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden |
                            QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QFileInfo entry = it.nextFileInfo();
            (entry.isDir() && !entry.isSymLink() ? folders : files)
                << program.relativeFilePath(entry.filePath());
        }
    }
    // Sorted so that files are processed and reported in a fixed order.
    files.sort();

    for (const QString& file : std::as_const(files)) {
        const QString why = MoveFile(program.filePath(file), data.filePath(file));
        if (why.isEmpty()) {
            result.moved << file;
        } else {
            result.left << file;
            qWarning("%s stays beside the program: %s", qUtf8Printable(program.filePath(file)),
                     qUtf8Printable(why));
        }
    }
    // Deepest first; a folder still holding something stays.
    std::sort(folders.begin(), folders.end(),
              [](const QString& a, const QString& b) { return a.size() > b.size(); });
    // A child path is longer than its parent, so "VLM/a" is removed before "VLM". rmdir fails on a
    // folder that still holds a file that stayed.
    for (const QString& folder : std::as_const(folders))
        program.rmdir(folder);
    return result;
}
