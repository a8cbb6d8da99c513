// Starts the real program twice on one data root: the second copy ends at once, silently.

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

namespace {

QProcessEnvironment Environment(const QString& home) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("MOTRIX3_HOME"), home);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

TEST(SecondCopy, EndsSilentlyWhileTheFirstRuns) {
    QTemporaryDir home;
    ASSERT_TRUE(QDir().mkpath(home.filePath(QStringLiteral("db"))));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOTRIX3_DEMO_CATALOGUE),
                            home.filePath(QStringLiteral("db/catalogo.db"))));

    QProcess first;
    first.setProcessEnvironment(Environment(home.path()));
    first.start(QStringLiteral(MOTRIX3_EXECUTABLE),
                {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(first.waitForStarted(30000));
    // The first copy has its lock once the settings file it creates next exists.
    QElapsedTimer clock;
    clock.start();
    while (!QFile::exists(home.filePath(QStringLiteral("Motrix3.dat"))) && clock.elapsed() < 60000)
        QThread::msleep(50);
    ASSERT_TRUE(QFile::exists(home.filePath(QStringLiteral("Motrix3.lock"))));

    QProcess second;
    second.setProcessEnvironment(Environment(home.path()));
    second.start(QStringLiteral(MOTRIX3_EXECUTABLE),
                 {QStringLiteral("-platform"), QStringLiteral("offscreen")});
    ASSERT_TRUE(second.waitForFinished(60000));
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAllStandardOutput().isEmpty());
    EXPECT_EQ(first.state(), QProcess::Running);

    first.terminate();
    if (!first.waitForFinished(30000)) {
        first.kill();
        first.waitForFinished(30000);
    }
}

} // namespace
