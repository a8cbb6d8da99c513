#pragma once

// One copy of the program at a time, and not while the maker's programming tool runs.

#include <QLockFile>
#include <QString>

#include <memory>

inline constexpr const char* kLockFileName = "Motrix3.lock";
// The process name of the maker's scanner programming tool.
inline constexpr const char* kProgrammingToolProcess = "ZentiqIDE";

// The lock of the running copy in dataRoot, held for the life of the result; nothing when
// another running copy holds it. A lock left by a copy that died is taken over.
std::unique_ptr<QLockFile> AcquireSingleInstanceLock(const QString& dataRoot);

// Whether a process of that name runs, by the names in procRoot/<pid>/comm.
bool ProgrammingToolRunning(
    const QString& procRoot = QStringLiteral("/proc"),
    const QString& processName = QString::fromLatin1(kProgrammingToolProcess));
