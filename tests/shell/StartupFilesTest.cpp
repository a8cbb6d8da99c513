#include "shell/SingleInstance.h"
#include "shell/ThemeIni.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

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
    EXPECT_FALSE(ReadThemeIni(path).has_value());
    ASSERT_TRUE(WriteThemeIni(path, {QStringLiteral("Windows"), false}));
    const auto theme = ReadThemeIni(path);
    ASSERT_TRUE(theme.has_value());
    EXPECT_EQ(theme->Name, QStringLiteral("Windows"));
    EXPECT_FALSE(theme->Snd1);
}

TEST(SingleInstanceLock, SecondHolderIsRefusedUntilTheFirstGoes) {
    QTemporaryDir dir;
    auto first = AcquireSingleInstanceLock(dir.path());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(AcquireSingleInstanceLock(dir.path()), nullptr);
    first.reset();
    EXPECT_NE(AcquireSingleInstanceLock(dir.path()), nullptr);
}

TEST(ProgrammingTool, FoundByProcessName) {
    QTemporaryDir proc;
    WriteFile(proc.filePath(QStringLiteral("12/comm")), "bash\n");
    WriteFile(proc.filePath(QStringLiteral("self/comm")), "ZentiqIDE\n"); // not a pid
    EXPECT_FALSE(ProgrammingToolRunning(proc.path()));
    WriteFile(proc.filePath(QStringLiteral("345/comm")), "zentiqide\n");
    EXPECT_TRUE(ProgrammingToolRunning(proc.path()));
    EXPECT_FALSE(ProgrammingToolRunning(proc.filePath(QStringLiteral("absent"))));
}

} // namespace
