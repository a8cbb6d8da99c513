#include "data/DataRoot.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {

QString ExecutableFolder() {
    if (QCoreApplication::instance() != nullptr)
        return QCoreApplication::applicationDirPath();
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

QString Sub(const char* name) {
    return QDir(DataRoot()).filePath(QString::fromLatin1(name));
}

} // namespace

QString DataRoot() {
    const QString home = qEnvironmentVariable("MOTRIX3_HOME");
    if (!home.isEmpty())
        return QDir::cleanPath(home);
    const QString exe = ExecutableFolder();
    if (!exe.isEmpty() && QFileInfo(exe).isWritable())
        return exe;
    QString data = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (data.isEmpty())
        data = QDir::home().filePath(QStringLiteral(".local/share/Motrix3"));
    QDir().mkpath(data);
    return data;
}

QString DbFolder() {
    return Sub("db");
}
QString LogFolder() {
    return Sub("log");
}
QString VlmFolder() {
    return Sub("VLM");
}
QString AdaptadoresFolder() {
    return Sub("adaptadores");
}

QString SettingsFilePath() {
    return Sub(kSettingsFileName);
}
QString CatalogueFilePath() {
    return QDir(DbFolder()).filePath(QString::fromLatin1(kCatalogueFileName));
}
QString UsageLogFilePath() {
    return QDir(LogFolder()).filePath(QString::fromLatin1(kUsageLogFileName));
}

bool IsBareFileName(const QString& name) {
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z0-9_. -]+$"));
    return name != QLatin1String(".") && name != QLatin1String("..") &&
           allowed.match(name).hasMatch();
}
