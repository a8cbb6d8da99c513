#pragma once

// One copy of the program at a time, and not while the maker's programming tool runs.

#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>

inline constexpr const char* kLockFileName = "Motrix3.lock";
// The process name of the maker's scanner programming tool.
inline constexpr const char* kProgrammingToolProcess = "ZentiqIDE";

struct SingleInstanceLock {
    // Held for the life of this object; nothing when the lock was not taken.
    std::unique_ptr<QLockFile> lock;
    // The lock is held by another running copy.
    bool heldByAnotherCopy = false;
    // Otherwise, why the folder cannot be used (the system's words).
    QString error;
};

// The lock of the running copy in dataRoot, which is created when missing. A lock left by a copy
// that died is taken over.
SingleInstanceLock AcquireSingleInstanceLock(const QString& dataRoot);

// A new copy after this one: the lock is let go first, or the new copy would end at once.
// False when the new copy could not be started.
bool RestartAfterLock(SingleInstanceLock& lock, const std::function<bool()>& startNewCopy);

// Whether a process of that name runs, by the names in procRoot/<pid>/comm.
bool ProgrammingToolRunning(
    const QString& procRoot = QStringLiteral("/proc"),
    const QString& processName = QString::fromLatin1(kProgrammingToolProcess));
