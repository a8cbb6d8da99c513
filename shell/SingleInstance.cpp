#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>

std::unique_ptr<QLockFile> AcquireSingleInstanceLock(const QString& dataRoot) {
    QDir().mkpath(dataRoot);
    auto lock =
        std::make_unique<QLockFile>(QDir(dataRoot).filePath(QString::fromLatin1(kLockFileName)));
    // Never stale by age: a running copy keeps it however long it runs.
    lock->setStaleLockTime(0);
    if (!lock->tryLock(0))
        return nullptr;
    return lock;
}

bool ProgrammingToolRunning(const QString& procRoot, const QString& processName) {
    const QDir proc(procRoot);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isPid = false;
        entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile comm(proc.filePath(entry + QStringLiteral("/comm")));
        if (!comm.open(QIODevice::ReadOnly))
            continue;
        const QString name = QString::fromLocal8Bit(comm.readLine(256)).trimmed();
        if (name.compare(processName, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}
