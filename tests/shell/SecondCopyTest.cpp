// The real program as a process: a second copy on one data root ends at once, silently; a data
// folder that cannot be used is said and ends with an error; SIGTERM closes as the close image
// does; user data an earlier version kept beside the program moves to the user's data folder.

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace {

QProcessEnvironment Environment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("MOTRIX3_SCANNER_PORT"));
    if (home.isEmpty())
        env.remove(QStringLiteral("MOTRIX3_HOME"));
    else
        env.insert(QStringLiteral("MOTRIX3_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

void Start(QProcess& process, const QProcessEnvironment& env,
           const QString& program = QStringLiteral(MOTRIX3_EXECUTABLE)) {
    process.setProcessEnvironment(env);
    process.start(program, {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(process.waitForStarted(30000));
}

bool WaitFor(const std::function<bool()>& done) {
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 60000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

void Stop(QProcess& process) {
    process.terminate();
    if (!process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(30000);
    }
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

class RealProgram : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(home.isValid());
        ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("db"))));
        ASSERT_TRUE(QFile::copy(QStringLiteral(MOTRIX3_DEMO_CATALOGUE),
                                home.filePath(QStringLiteral("db/catalogo.db"))));
    }
    // Started and past its lock: the settings file it creates next exists.
    void StartFirst() {
        Start(first, Environment(home.path()));
        ASSERT_TRUE(WaitFor([this] { return QFile::exists(home.filePath("Motrix3.dat")); }));
        ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("Motrix3.lock"))));
    }
    void TearDown() override { Stop(first); }

    QTemporaryDir home;
    QProcess first;
};

TEST_F(RealProgram, SecondCopyEndsSilentlyWhileTheFirstRuns) {
    StartFirst();
    QProcess second;
    Start(second, Environment(home.path()));
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);
}

TEST_F(RealProgram, SigtermClosesLikeTheCloseImage) {
    StartFirst();
    ASSERT_FALSE(QFile::exists(home.filePath(QStringLiteral("theme.ini"))));
    first.terminate();
    ASSERT_TRUE(first.waitForFinished(60000));
    EXPECT_EQ(first.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(first.exitCode(), 0);
    EXPECT_TRUE(ReadFile(home.filePath(QStringLiteral("theme.ini"))).contains("[THEME]"));
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("Motrix3.lock"))));
}

// A data folder that cannot be made (a file stands in its path) is no running copy.
TEST(RealProgramData, UnusableDataFolderIsSaidAndEndsWithAnError) {
    QTemporaryDir dir;
    WriteFile(dir.filePath(QStringLiteral("file")), "x");
    const QString root = dir.filePath(QStringLiteral("file/Motrix3"));
    QProcess process;
    Start(process, Environment(root));
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(process.exitCode(), 0);
    const QString said = QString::fromUtf8(process.readAllStandardError());
    EXPECT_TRUE(said.contains(root)) << said.toStdString();
    EXPECT_TRUE(said.contains(QStringLiteral("Not a directory"))) << said.toStdString();
}

// Without MOTRIX3_HOME the user's data lives in the user's data folder: a program folder that a
// clean build replaces keeps none of it, and what an earlier version left there is moved.
TEST(RealProgramData, UserDataBesideTheProgramMovesToTheUsersDataFolder) {
    QTemporaryDir program;
    QTemporaryDir xdg;
    const QString executable = program.filePath(QStringLiteral("motrix3"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOTRIX3_EXECUTABLE), executable));
    const QString recording = QStringLiteral("VLM/ABC1D23_20240310140500.VLM");
    WriteFile(program.filePath(recording), QByteArray(5000, '\x5a'));
    const QString data = xdg.filePath(QStringLiteral("Motrix3"));

    QProcessEnvironment env = Environment({});
    env.insert(QStringLiteral("XDG_DATA_HOME"), xdg.path());
    QProcess process;
    Start(process, env, executable);
    ASSERT_TRUE(WaitFor([&] {
        return !QFile::exists(program.filePath(recording)) &&
               QFile::exists(QDir(data).filePath(QStringLiteral("Motrix3.dat")));
    }));
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("Motrix3.lock"))));
    Stop(process);
    EXPECT_EQ(process.exitCode(), 0);

    EXPECT_EQ(ReadFile(QDir(data).filePath(recording)), QByteArray(5000, '\x5a'));
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("theme.ini"))));
    EXPECT_TRUE(QFile::exists(QDir(data).filePath(QStringLiteral("log/uso.db"))));
    const QStringList left =
        QDir(program.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    EXPECT_EQ(left, QStringList{QStringLiteral("motrix3")});
}

} // namespace
