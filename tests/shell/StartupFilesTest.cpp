/*
 * Unit tests of start-up helpers, each working in its own temporary folder: theme.ini read with
 * defaults and written back, the single-instance lock on a data root and how it tells a running
 * copy from a folder that cannot be used, a restart that launches only after the lock is let go,
 * and a programming tool spotted among process names under a proc-style folder. The lock tests
 * check three things together: the lock pointer, the held-by-another-copy flag and the error text,
 * since only a null lock with the flag set and no error means end silently.
 */
#include "shell/SingleInstance.h"
#include "shell/ThemeIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <unistd.h>

namespace {

// Parent folders are made first, so nested paths such as 12/comm under a fresh temporary folder
// can be written; a failed open fails the test and returns from this helper.
void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

TEST(ThemeIniFile, ReadsKeysWithTheirDefaults) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theme.ini"));
    struct Case {
        const char* content;
        const char* name;
        bool snd1;
    } cases[] = {
        {"[THEME]\nNAME=Sky\n[SOUNDS]\nSND1=false\n", "Sky", false},
        {"[THEME]\nNAME=Sky\n", "Sky", true},
        {"[SOUNDS]\nSND1=false\n", "Glossy", false},
        {"", "Glossy", true},
        {"[THEME]\nNAME=Nao Existe\n", "Nao Existe", true},
    };
    // One path is rewritten for each case, so each read sees only that case's content: NAME falls
    // back to Glossy and SND1 to true when absent, and an unknown name such as Nao Existe comes
    // back as written.
    for (const Case& c : cases) {
        WriteFile(path, c.content);
        const auto theme = ReadThemeIni(path);
        ASSERT_TRUE(theme.has_value()) << c.content;
        EXPECT_EQ(theme->Name, QString::fromLatin1(c.name)) << c.content;
        EXPECT_EQ(theme->Snd1, c.snd1) << c.content;
    }
}

TEST(ThemeIniFile, MissingFileReadsAsNothingAndWrittenFileReadsBack) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("theme.ini"));
    // A missing file gives an empty optional, not the defaults; an empty file, by contrast, reads
    // as Glossy with SND1 true.
    EXPECT_FALSE(ReadThemeIni(path).has_value());
    ASSERT_TRUE(WriteThemeIni(path, {QStringLiteral("Windows"), false}));
    const auto theme = ReadThemeIni(path);
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(theme->Name, QStringLiteral("Windows"));
    EXPECT_FALSE(theme->Snd1);
}

TEST(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstGoes) {
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("new/Motrix3")); // created when missing
    auto first = AcquireSingleInstanceLock(root);
    ASSERT_NE(first.lock, nullptr) << first.error.toStdString();
    // While the first lock lives, a second attempt gets no lock, is flagged as held by another
    // copy and has no error text, the one combination that means end silently.
    const SingleInstanceLock second = AcquireSingleInstanceLock(root);
    EXPECT_EQ(second.lock, nullptr);
    EXPECT_TRUE(second.heldByAnotherCopy);
    EXPECT_TRUE(second.error.isEmpty());
    // Resetting the owning pointer releases the lock, after which a fresh acquire succeeds.
    first.lock.reset();
    EXPECT_NE(AcquireSingleInstanceLock(root).lock, nullptr);
}

// After an update the new copy starts only once this one has let go of the lock; otherwise it
// would end at once, silently.
TEST(SingleInstanceLock, RestartStartsTheNewCopyAfterTheLockIsReleased) {
    QTemporaryDir dir;
    auto running = AcquireSingleInstanceLock(dir.path());
    ASSERT_NE(running.lock, nullptr);
    bool newCopyRan = false;
    // The callback stands for launching the new copy and runs with the lock already released, so
    // its acquire succeeds; RestartAfterLock passes on the callback's result, true here.
    EXPECT_TRUE(RestartAfterLock(running, [&] {
        const SingleInstanceLock newCopy = AcquireSingleInstanceLock(dir.path());
        newCopyRan = newCopy.lock != nullptr && !newCopy.heldByAnotherCopy;
        return true;
    }));
    EXPECT_TRUE(newCopyRan);
    // A launch that reports failure makes the call return false.
    EXPECT_FALSE(RestartAfterLock(running, [] { return false; }));
}

// Only a running copy's lock is a reason to end without a word; a folder that cannot be used is
// never taken for one.
TEST(SingleInstanceLock, UnusableFolderIsNotAnotherCopy) {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("file")), "x");
    const char* const roots[] = {"file", "file/Motrix3"};
    // A path that is a file and a path beneath a file both fail with the same error text and
    // neither is taken for another copy's lock.
    for (const char* root : roots) {
        const SingleInstanceLock lock = AcquireSingleInstanceLock(dir.filePath(root));
        EXPECT_EQ(lock.lock, nullptr) << root;
        EXPECT_FALSE(lock.heldByAnotherCopy) << root;
        EXPECT_EQ(lock.error, QStringLiteral("Not a directory")) << root;
    }
}

// A read-only folder, also one keeping the lock file of a copy that ended (which QLockFile
// cannot take over then), is no running copy.
TEST(SingleInstanceLock, ReadOnlyFolderIsNotAnotherCopy) {
    // Root ignores the folder's permissions, so the refusal could not be observed.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes into read-only folders";
    for (const bool leftLock : {false, true}) {
        QTemporaryDir dir;
        // The second pass leaves a lock file in QLockFile's layout of pid, application name and
        // host name, so the acquire meets an existing lock in a folder it cannot write.
        if (leftLock)
            WriteFile(dir.filePath(QString::fromLatin1(kLockFileName)),
                      "999999999\nMotrix3\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        // Write permission is taken away only around the acquire and given back before the checks,
        // so the temporary folder can still be removed whatever the checks find.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner);
        const SingleInstanceLock lock = AcquireSingleInstanceLock(dir.path());
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EXPECT_EQ(lock.lock, nullptr) << leftLock;
        EXPECT_FALSE(lock.heldByAnotherCopy) << leftLock;
        EXPECT_EQ(lock.error, QStringLiteral("Permission denied")) << leftLock;
    }
}

TEST(ProgrammingTool, FoundByProcessName) {
    QTemporaryDir proc;
    WriteFile(proc.filePath(QStringLiteral("12/comm")), "bash\n");
    WriteFile(proc.filePath(QStringLiteral("self/comm")), "ZentiqIDE\n"); // not a pid
    // No pid entry carries the tool's name yet; the one under self is not a pid and does not
    // count.
    EXPECT_FALSE(ProgrammingToolRunning(proc.path()));
    WriteFile(proc.filePath(QStringLiteral("345/comm")), "zentiqide\n");
    EXPECT_TRUE(ProgrammingToolRunning(proc.path()));
    // A proc folder that does not exist reads as no tool running.
    EXPECT_FALSE(ProgrammingToolRunning(proc.filePath(QStringLiteral("absent"))));
}

} // namespace
