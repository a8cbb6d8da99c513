/*
 * Works out the program's folders and file paths from the environment, Qt's standard locations and
 * the executable's place, and creates nothing. User files are joined onto DataRoot, which is
 * recomputed on every call. Read-only data is searched for with FirstHolding across
 * DataFileFolders. IsBareFileName checks names taken from outside text before they are joined to a
 * folder.
 */
#include "data/DataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString Sub(const char* name) {
    return QDir(DataRoot()).filePath(QString::fromLatin1(name));
}

} // namespace

QString DataRoot() {
    // Read on every call, so a change to MOTRIX3_HOME takes effect at the next path asked for.
    const QString home = qEnvironmentVariable("MOTRIX3_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    // Without an application name Qt would give the shared data folder itself.
    QString data = QCoreApplication::applicationName().isEmpty()
                       ? QString()
                       : QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    // Last resort when there is no application name or Qt gives no location.
    if (data.isEmpty())
        data = QDir::home().filePath(QStringLiteral(".local/share/Motrix3"));
    return QDir::cleanPath(data);
}

QString ProgramFolder() {
    // applicationDirPath needs an application object. Without one, the link to the running
    // executable is resolved to its real folder.
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString LogFolder() {
    return Sub("log");
}
QString VlmFolder() {
    return Sub("VLM");
}

QStringList DataFileFolders() {
    QStringList folders{DataRoot()};
    const QString program = ProgramFolder();
    // Compared as QFileInfo, so the same folder written in two ways is listed once.
    if (!program.isEmpty() && QFileInfo(program) != QFileInfo(folders.first()))
        folders << program;
    return folders;
}

QString FirstHolding(const QStringList& folders, const QString& relativePath) {
    for (const QString& folder : folders) {
        const QString path = QDir(folder).filePath(relativePath);
        if (QFileInfo(path).isFile())
            return path;
    }
    // When no folder holds the file, the path in the first folder is returned. An empty list
    // returns relativePath unchanged.
    return folders.isEmpty() ? relativePath : QDir(folders.first()).filePath(relativePath);
}

QStringList AdaptadoresFolders() {
    QStringList folders;
    for (const QString& folder : DataFileFolders())
        folders << QDir(folder).filePath(QStringLiteral("adaptadores"));
    return folders;
}

QString SettingsFilePath() {
    return Sub(kSettingsFileName);
}
QString CatalogueFilePath() {
    return FirstHolding(DataFileFolders(),
                        QStringLiteral("db/") + QString::fromLatin1(kCatalogueFileName));
}
QString UsageLogFilePath() {
    return QDir(LogFolder()).filePath(QString::fromLatin1(kUsageLogFileName));
}

bool IsBareFileName(const QString& name) {
    // The pattern is anchored and needs at least one character, so empty names and names
    // containing a slash fail. "." and ".." fit the pattern and are refused by name. Example: "a
    // b.txt" passes and "x/y" does not.
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_. -]+$"));
    return name != QLatin1String(".") && name != QLatin1String("..") &&
           allowed.match(name).hasMatch();
}
