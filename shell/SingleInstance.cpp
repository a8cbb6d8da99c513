#include "shell/SingleInstance.h"

#include <QDir>
#include <QFile>
#include <QSysInfo>

#include <cerrno>
#include <filesystem>
#include <signal.h>
#include <system_error>

namespace {

// Why a file cannot be written in folder, by trying; empty when it can.
QString WriteFailure(const QString& folder) {
    QFile probe(QDir(folder).filePath(QStringLiteral(".motrix3-write-probe")));
    if (!probe.open(QIODevice::WriteOnly))
        return probe.errorString();
    const QByteArray bytes(512, '\0');
    const bool written = probe.write(bytes) == bytes.size() && probe.flush();
    const QString error = written ? QString() : probe.errorString();
    probe.close();
    probe.remove();
    return error;
}

// False for a lock file left by a copy of this machine that has ended (QLockFile takes such a
// file over, unless the folder does not let it remove the file).
bool HeldByARunningCopy(const QLockFile& lock) {
    qint64 pid = 0;
    QString host;
    QString application;
    if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0 ||
        host != QSysInfo::machineHostName())
        return true;
    return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

} // namespace

SingleInstanceLock AcquireSingleInstanceLock(const QString& dataRoot) {
    SingleInstanceLock result;
    std::error_code created;
    std::filesystem::create_directories(QFile::encodeName(dataRoot).toStdString(), created);
    if (created) {
        result.error = QString::fromLocal8Bit(created.message());
        return result;
    }
    auto lock =
        std::make_unique<QLockFile>(QDir(dataRoot).filePath(QString::fromLatin1(kLockFileName)));
    // Never stale by age: a running copy keeps it however long it runs.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        result.lock = std::move(lock);
        return result;
    }
    if (lock->error() == QLockFile::LockFailedError && HeldByARunningCopy(*lock)) {
        result.heldByAnotherCopy = true;
        return result;
    }
    result.error = WriteFailure(dataRoot);
    if (result.error.isEmpty())
        result.error = lock->error() == QLockFile::PermissionError
                           ? QStringLiteral("Permission denied")
                           : QStringLiteral("the lock file cannot be written");
    return result;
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

bool RestartAfterLock(SingleInstanceLock& lock, const std::function<bool()>& startNewCopy) {
    if (lock.lock)
        lock.lock->unlock();
    lock.lock.reset();
    return startNewCopy && startNewCopy();
}
