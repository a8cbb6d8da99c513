/*
 * Checks where the program finds its data, and how user files left beside the program move into
 * the data folder. The path tests set MOTRIX3_HOME or XDG_DATA_HOME and compare DataRoot and the
 * folders and files built on it, while FirstHolding is given two temporary folders in search
 * order. The move tests lay out a program folder in SetUp with user files beside the program's
 * own, then call MoveUserDataToDataRoot. They compare the whole trees read back by Files, along
 * with the moved and left lists it returns. Environment variables a test changes are unset or
 * restored at its end, since later tests in the same process read them.
 */
#include "data/DataRoot.h"
#include "data/UserDataMove.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <map>

namespace {

// Missing parent folders are made first, so nested paths such as "VLM/x.VLM" can be written. The
// ASSERT returns only from this helper; the calling test goes on.
void WriteFile(const QString& path, const QByteArray& content) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
}

QByteArray ReadFile(const QString& path) {
    QFile file(path);
    // A file that cannot be opened reads as an empty array, so a missing file and an empty one
    // compare equal.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Every file below folder with its content.
std::map<QString, QByteArray> Files(const QString& folder) {
    // Keys are paths relative to folder, joined with '/', e.g. "log/uso.db". std::map keeps them
    // sorted, so comparing two trees does not depend on listing order. An empty folder adds no
    // key, which is why the tests check emptied folders with QFileInfo::exists.
    std::map<QString, QByteArray> files;
    QDir dir(folder);
    for (const QFileInfo& entry :
         dir.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir()) {
            for (const auto& [name, content] : Files(entry.filePath()))
                files[entry.fileName() + QLatin1Char('/') + name] = content;
        } else {
            files[entry.fileName()] = ReadFile(entry.filePath());
        }
    }
    return files;
}

// The trailing slash of MOTRIX3_HOME does not appear in the expected DataRoot, nor in any path
// built on it. ProgramFolder is compared with the canonical folder of /proc/self/exe, which is the
// running test binary on Linux.
TEST(DataRootTest, EnvironmentOverridesAndFoldersHangBelow) {
    qputenv("MOTRIX3_HOME", "/tmp/motrix3-home/");
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    EXPECT_EQ(DataRoot(), QStringLiteral("/tmp/motrix3-home"));
    EXPECT_EQ(ProgramFolder(), program);
    EXPECT_EQ(LogFolder(), QStringLiteral("/tmp/motrix3-home/log"));
    EXPECT_EQ(VlmFolder(), QStringLiteral("/tmp/motrix3-home/VLM"));
    EXPECT_EQ(SettingsFilePath(), QStringLiteral("/tmp/motrix3-home/Motrix3.dat"));
    EXPECT_EQ(UsageLogFilePath(), QStringLiteral("/tmp/motrix3-home/log/uso.db"));
    // The data root comes before the program folder; this is the order in which data files are
    // looked up.
    EXPECT_EQ(DataFileFolders(), (QStringList{QStringLiteral("/tmp/motrix3-home"), program}));
    EXPECT_EQ(AdaptadoresFolders(), (QStringList{QStringLiteral("/tmp/motrix3-home/adaptadores"),
                                                 program + QStringLiteral("/adaptadores")}));
    // Found nowhere: named where the user's own copy would be.
    EXPECT_EQ(CatalogueFilePath(), QStringLiteral("/tmp/motrix3-home/db/catalogo.db"));
    // When the home is the program folder itself, the folder is listed only once.
    qputenv("MOTRIX3_HOME", program.toUtf8());
    EXPECT_EQ(DataFileFolders(), QStringList{program});
    // Unset so that the tests after this one see the default data root.
    qunsetenv("MOTRIX3_HOME");
}

// Without MOTRIX3_HOME the user's data folder, never the program's (which a clean build or an
// upgrade takes away), even when the program's folder is writable, as the test's is.
TEST(DataRootTest, DefaultIsTheUsersDataFolder) {
    // XDG_DATA_HOME is pointed at a temporary folder, and DataRoot is expected to be that folder
    // plus the application name.
    QTemporaryDir xdg;
    // The previous value is kept. isNull() tells an unset variable apart from one set to an empty
    // value, so the restore at the end puts back exactly what was there.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", xdg.path().toUtf8());
    qunsetenv("MOTRIX3_HOME");
    QCoreApplication::setApplicationName(QStringLiteral("Motrix3"));
    EXPECT_EQ(DataRoot(), xdg.filePath(QStringLiteral("Motrix3")));
    EXPECT_FALSE(QFileInfo::exists(DataRoot())); // nothing is created by asking
    // The application name is cleared again for the tests that follow.
    QCoreApplication::setApplicationName(QString());
    if (previous.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", previous);
}

TEST(DataRootTest, ReadOnlyDataIsLookedUpFileByFile) {
    QTemporaryDir user;
    QTemporaryDir program;
    const QStringList folders{user.path(), program.path()};
    WriteFile(user.filePath(QStringLiteral("adaptadores/proprio.png")), "u");
    WriteFile(user.filePath(QStringLiteral("adaptadores/obd.png")), "u");
    WriteFile(program.filePath(QStringLiteral("adaptadores/obd.png")), "p");
    WriteFile(program.filePath(QStringLiteral("db/catalogo.db")), "p");
    QDir().mkpath(user.filePath(QStringLiteral("adaptadores/pasta.png"))); // not a file
    WriteFile(program.filePath(QStringLiteral("adaptadores/pasta.png")), "p");
    struct Case {
        const char* relative;
        QString expected;
    } cases[] = {
        {"adaptadores/obd.png", user.filePath(QStringLiteral("adaptadores/obd.png"))},
        {"adaptadores/proprio.png", user.filePath(QStringLiteral("adaptadores/proprio.png"))},
        {"db/catalogo.db", program.filePath(QStringLiteral("db/catalogo.db"))},
        {"adaptadores/pasta.png", program.filePath(QStringLiteral("adaptadores/pasta.png"))},
        {"adaptadores/nenhum.png", user.filePath(QStringLiteral("adaptadores/nenhum.png"))},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstHolding(folders, QString::fromLatin1(c.relative)), c.expected) << c.relative;
}

// Names with spaces, dashes and digits pass. Empty and dot names, either kind of path separator, a
// newline and a non-ASCII letter are each refused.
TEST(DataRootTest, BareFileNames) {
    struct Case {
        const char* name;
        bool bare;
    };
    for (const Case c :
         {Case{"obd16.png", true}, Case{"ABC1D23_20240310140500.VLM", true},
          Case{"loc gen-1.png", true}, Case{"", false}, Case{".", false}, Case{"..", false},
          Case{"../etc/passwd", false}, Case{"a/b.png", false}, Case{"a\\b.png", false},
          Case{"nome\n.png", false}, Case{"ç.png", false}}) {
        EXPECT_EQ(IsBareFileName(QString::fromUtf8(c.name)), c.bare) << c.name;
    }
}

// What an earlier version left beside the program: recordings, the usage log with its journal,
// the settings; and the read-only data the build puts there, which stays.
struct UserDataMoveTest : ::testing::Test {
    // Both folders are temporary and are removed with their contents when the fixture ends.
    QTemporaryDir program;
    QTemporaryDir data;

    // Recordings, the usage log with its -wal journal and the settings are user files. The
    // catalogue, the picture and the "motrix3" binary belong to the program.
    void SetUp() override {
        WriteFile(program.filePath(QStringLiteral("VLM/ABC1D23_20240310140500.VLM")), "rec1");
        WriteFile(program.filePath(QStringLiteral("VLM/ABC1D23_20240310140500.CFG")), "cfg1");
        WriteFile(program.filePath(QStringLiteral("log/uso.db")), "log");
        WriteFile(program.filePath(QStringLiteral("log/uso.db-wal")), "wal");
        WriteFile(program.filePath(QStringLiteral("Motrix3.dat")), "settings");
        WriteFile(program.filePath(QStringLiteral("db/catalogo.db")), "catalogue");
        WriteFile(program.filePath(QStringLiteral("adaptadores/obd.png")), "picture");
        WriteFile(program.filePath(QStringLiteral("motrix3")), "program");
    }
    // What the program folder must hold after a full move: only the program's own files, with
    // unchanged contents.
    std::map<QString, QByteArray> ProgramsOwn() const {
        return {{"db/catalogo.db", "catalogue"},
                {"adaptadores/obd.png", "picture"},
                {"motrix3", "program"}};
    }
};

TEST_F(UserDataMoveTest, UserFilesMoveAndTheProgramsOwnStay) {
    const auto before = Files(program.path());
    const UserDataMove moved = MoveUserDataToDataRoot(program.path(), data.path());
    // Compared as an exact list, so the order in which the paths are returned matters as well.
    EXPECT_EQ(moved.moved,
              (QStringList{"Motrix3.dat", "VLM/ABC1D23_20240310140500.CFG",
                           "VLM/ABC1D23_20240310140500.VLM", "log/uso.db", "log/uso.db-wal"}));
    EXPECT_TRUE(moved.left.isEmpty());
    std::map<QString, QByteArray> expected;
    // The expected tree is built from the contents read before the move, so every moved file must
    // arrive unchanged.
    for (const QString& file : moved.moved)
        expected[file] = before.at(file);
    EXPECT_EQ(Files(data.path()), expected);
    EXPECT_EQ(Files(program.path()), ProgramsOwn());
    // The emptied folders went with them.
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("VLM"))));
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("log"))));

    // Once: the next start finds nothing to move.
    const UserDataMove again = MoveUserDataToDataRoot(program.path(), data.path());
    EXPECT_TRUE(again.moved.isEmpty());
    EXPECT_TRUE(again.left.isEmpty());
    EXPECT_EQ(Files(data.path()), expected);
}

// In this test the recording already in the data folder is identical to the program's copy, and
// the settings file there differs from it.
TEST_F(UserDataMoveTest, NothingStoredInTheDataFolderIsOverwritten) {
    // Same content: only the program's copy goes. Other content: both stay.
    WriteFile(data.filePath(QStringLiteral("VLM/ABC1D23_20240310140500.VLM")), "rec1");
    WriteFile(data.filePath(QStringLiteral("Motrix3.dat")), "newer settings");
    const UserDataMove moved = MoveUserDataToDataRoot(program.path(), data.path());
    // The settings differ, so that file is reported as left, and each folder keeps its own copy.
    EXPECT_EQ(moved.left, QStringList{"Motrix3.dat"});
    // The identical recording counts as moved even though the data folder's copy was there before.
    EXPECT_TRUE(moved.moved.contains(QStringLiteral("VLM/ABC1D23_20240310140500.VLM")));
    EXPECT_EQ(ReadFile(data.filePath(QStringLiteral("Motrix3.dat"))), "newer settings");
    EXPECT_EQ(ReadFile(program.filePath(QStringLiteral("Motrix3.dat"))), "settings");
    EXPECT_EQ(ReadFile(data.filePath(QStringLiteral("VLM/ABC1D23_20240310140500.VLM"))), "rec1");
    EXPECT_FALSE(QFileInfo::exists(program.filePath(QStringLiteral("VLM"))));
}

// A plain file named VLM in the data folder means the recordings folder cannot be made there.
TEST_F(UserDataMoveTest, AFileThatCannotBeCopiedStaysBesideTheProgram) {
    // A file where the recordings folder should be in the data folder.
    WriteFile(data.filePath(QStringLiteral("VLM")), "in the way");
    const UserDataMove moved = MoveUserDataToDataRoot(program.path(), data.path());
    // Both recordings are reported as left and stay beside the program. The usage log, which does
    // not depend on that folder, still moves.
    EXPECT_EQ(moved.left,
              (QStringList{"VLM/ABC1D23_20240310140500.CFG", "VLM/ABC1D23_20240310140500.VLM"}));
    EXPECT_EQ(ReadFile(program.filePath(QStringLiteral("VLM/ABC1D23_20240310140500.VLM"))), "rec1");
    EXPECT_EQ(ReadFile(data.filePath(QStringLiteral("log/uso.db"))), "log");
}

// The data path differs only by a trailing slash and is still recognised as the program's folder,
// so no file is touched.
TEST_F(UserDataMoveTest, NothingMovesWhenTheDataFolderIsTheProgramsFolder) {
    const auto before = Files(program.path());
    const UserDataMove moved =
        MoveUserDataToDataRoot(program.path(), program.path() + QStringLiteral("/"));
    EXPECT_TRUE(moved.moved.isEmpty());
    EXPECT_TRUE(moved.left.isEmpty());
    EXPECT_EQ(Files(program.path()), before);
}

} // namespace
