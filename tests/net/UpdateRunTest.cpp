#include "net/UpdateRun.h"
#include "net/ControlFile.h"
#include "net/ServerAddresses.h"
#include "net/UpdateRecord.h"

#include "tests/common/LocalHttpServer.h"
#include "tests/common/SpinUntil.h"

#include "motrix3_demo.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <functional>

using testsupport::HttpAnswer;
using testsupport::LocalHttpServer;

namespace {

const QString kControlPath = QStringLiteral("/atualizacao/Motrix3/vlm.inf");
const QString kFolder = QStringLiteral("/atualizacao/Motrix3/");

QByteArray Png(int width) {
    QImage image(width, 8, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

// An SQLite file made by statements, read back as bytes.
QByteArray Database(const QString& path, const QStringList& statements, bool fromDemo) {
    QFile::remove(path);
    if (fromDemo)
        QFile::copy(QStringLiteral(MOTRIX3_DEMO_CATALOGUE), path);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        QSqlDatabase db =
            QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        db.setDatabaseName(path);
        db.open();
        for (const QString& statement : statements)
            QSqlQuery(db).exec(statement);
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    return ReadAll(path);
}

QByteArray Sha(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

QByteArray Line(const char* target, qint64 size, const QByteArray& sha, const char* source) {
    return "file=" + QByteArray(target) + " " + QByteArray::number(size) + " " + sha + " " +
           source + "\r\n";
}
QByteArray Line(const char* target, const QByteArray& bytes, const char* source) {
    return Line(target, bytes.size(), Sha(bytes), source);
}

class UpdateRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && program.isValid() && scratch.isValid());
        oldCatalogue = Database(scratch.filePath(QStringLiteral("old.db")),
                                {QStringLiteral("create table montadoras(x)")}, false);
        newCatalogue = Database(scratch.filePath(QStringLiteral("new.db")),
                                {QStringLiteral("create table extra(x)")}, true);
        Write(Target(QStringLiteral("db/catalogo.db")), oldCatalogue);
        Write(Target(QStringLiteral("adaptadores/obd.png")), Png(5));
        places = {root.path(),
                  {root.path(), program.path()},
                  root.filePath(QStringLiteral("log/WUPDATE.LOG")),
                  root.filePath(QStringLiteral("applied-update.txt"))};
        timeouts.check = {1000, 300, 2000, 1024 * 1024};
        timeouts.downloadInactivityMs = 300;
        timeouts.downloadBaseMs = 2000;
    }

    QString Target(const QString& relative) const { return root.filePath(relative); }

    // The files below the data folder with their contents.
    QMap<QString, QByteArray> Snapshot() const {
        QMap<QString, QByteArray> files;
        QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(root.path()).relativeFilePath(path), ReadAll(path));
        }
        return files;
    }

    void ServeControl(const QByteArray& text) { server.Set(kControlPath, text); }

    UpdateRun::State Run(const std::function<void(UpdateRun&)>& onProgress = {}) {
        UpdateRun run(manager, ControlFileUrl(server.Base()), 3000000, places, timeouts);
        if (onProgress)
            QObject::connect(&run, &UpdateRun::Progress, [&] { onProgress(run); });
        run.Start();
        EXPECT_TRUE(testsupport::SpinUntil([&] { return run.state() != UpdateRun::State::Running; },
                                           10000));
        replaced = run.Replaced();
        newerProgram = run.NewerProgram();
        failure = run.failure();
        detail = run.Detail();
        return run.state();
    }

    QTemporaryDir root, program, scratch;
    QByteArray oldCatalogue, newCatalogue;
    UpdatePlaces places;
    NetTimeouts timeouts;
    QNetworkAccessManager manager;
    LocalHttpServer server;
    int replaced = 0;
    QString newerProgram;
    UpdateRun::Failure failure = UpdateRun::Failure::None;
    QString detail;
};

TEST_F(UpdateRunTest, ValidFilesReplaceTheirTargetsAndASecondRunDownloadsNothing) {
    const QByteArray obd = Png(7);
    const QByteArray gm = Png(9);
    // Beside the program: one picture already current, one older.
    Write(program.filePath(QStringLiteral("adaptadores/gm16.png")), gm);
    Write(program.filePath(QStringLiteral("adaptadores/vw.png")), Png(3));
    const QByteArray vw = Png(11);
    server.Set(kFolder + QStringLiteral("catalogo.db"), newCatalogue);
    server.Set(kFolder + QStringLiteral("adaptadores/obd.png"), obd);
    server.Set(kFolder + QStringLiteral("adaptadores/gm16.png"), gm);
    server.Set(kFolder + QStringLiteral("vw.png"), vw);
    ServeControl("newversion=3.0.1.0\r\n" + Line("{db}catalogo.db", newCatalogue, "catalogo.db") +
                 Line("{adaptadores}obd.png", obd, "adaptadores/obd.png") +
                 Line("{adaptadores}gm16.png", gm, "adaptadores/gm16.png") +
                 Line("{adaptadores}vw.png", vw, "/atualizacao/Motrix3/vw.png") +
                 "something=else\r\n");

    ASSERT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_EQ(replaced, 3);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("db/catalogo.db"))), newCatalogue);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("adaptadores/obd.png"))), obd);
    EXPECT_EQ(ReadAll(Target(QStringLiteral("adaptadores/vw.png"))), vw);
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("adaptadores/gm16.png"))));
    EXPECT_EQ(server.Count(kFolder + QStringLiteral("adaptadores/gm16.png")), 0);
    for (const QString& file : Snapshot().keys())
        EXPECT_FALSE(file.endsWith(QLatin1String(".part"))) << file.toStdString();
    const QByteArray log = ReadAll(places.logFile);
    EXPECT_TRUE(log.contains("db/catalogo.db 3.0.1.0")) << log.toStdString();
    EXPECT_TRUE(log.contains("adaptadores/vw.png 3.0.1.0"));
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 3000100);

    const int requests = static_cast<int>(server.requests.size());
    ASSERT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(server.requests.size(), requests + 1); // the information file only
    EXPECT_EQ(ReadAll(places.logFile).count('\n'), log.count('\n') + 1);
}

TEST_F(UpdateRunTest, FaultyDownloadsReplaceNothing) {
    const QByteArray obd = Png(7);
    const QByteArray empty = Database(scratch.filePath(QStringLiteral("empty.db")),
                                      {QStringLiteral("create table other(x)")}, false);
    const QByteArray notPng = "not a picture at all";
    const HttpAnswer early = HttpAnswer(200, newCatalogue).CloseEarly();
    struct Case {
        const char* name;
        QByteArray catalogueLine;
        HttpAnswer catalogue;
        QByteArray pictureLine;
        HttpAnswer picture;
    } cases[] = {
        {"bad hash",
         Line("{db}catalogo.db", newCatalogue.size(), Sha("other"), "catalogo.db"),
         {200, newCatalogue},
         Line("{adaptadores}obd.png", obd, "obd.png"),
         {200, obd}},
        {"longer than declared",
         Line("{db}catalogo.db", newCatalogue, "catalogo.db"),
         {200, newCatalogue + "tail"},
         Line("{adaptadores}obd.png", obd, "obd.png"),
         {200, obd}},
        {"shorter than declared",
         Line("{db}catalogo.db", newCatalogue, "catalogo.db"),
         HttpAnswer(200, newCatalogue.left(100)).NoLength(),
         Line("{adaptadores}obd.png", obd, "obd.png"),
         {200, obd}},
        {"closed early",
         Line("{db}catalogo.db", newCatalogue, "catalogo.db"),
         early,
         Line("{adaptadores}obd.png", obd, "obd.png"),
         {200, obd}},
        {"catalogue without its tables",
         Line("{db}catalogo.db", empty, "catalogo.db"),
         {200, empty},
         Line("{adaptadores}obd.png", obd, "obd.png"),
         {200, obd}},
        {"picture that is none",
         Line("{db}catalogo.db", newCatalogue, "catalogo.db"),
         {200, newCatalogue},
         Line("{adaptadores}obd.png", notPng, "obd.png"),
         {200, notPng}},
        {"404",
         Line("{db}catalogo.db", newCatalogue, "catalogo.db"),
         {200, newCatalogue},
         Line("{adaptadores}obd.png", obd, "obd.png"),
         {404, obd}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto before = Snapshot();
        server.Set(kFolder + QStringLiteral("catalogo.db"), c.catalogue);
        server.Set(kFolder + QStringLiteral("obd.png"), c.picture);
        ServeControl("newversion=3.0.1.0\r\n" + c.catalogueLine + c.pictureLine);
        EXPECT_EQ(Run(), UpdateRun::State::Failed);
        EXPECT_TRUE(failure == UpdateRun::Failure::Check ||
                    failure == UpdateRun::Failure::Download);
        auto after = Snapshot();
        after.remove(QStringLiteral("log/WUPDATE.LOG"));
        auto expected = before;
        expected.remove(QStringLiteral("log/WUPDATE.LOG"));
        EXPECT_EQ(after, expected);
        EXPECT_EQ(ReadUpdateRecord(places.recordFile), 0);
    }
}

TEST_F(UpdateRunTest, ABadLineRefusesTheWholeUpdateBeforeAnyDownload) {
    const QByteArray obd = Png(7);
    const QByteArray good = Line("{adaptadores}obd.png", obd, "obd.png");
    const QByteArray hash = Sha(obd);
    const QByteArray size = QByteArray::number(obd.size());
    const QByteArray lines[] = {
        "file={db}../x " + size + " " + hash + " obd.png\r\n",
        "file=/etc/x " + size + " " + hash + " obd.png\r\n",
        "file={app}motrix3 " + size + " " + hash + " obd.png\r\n",
        "file={db}motrix3 " + size + " " + hash + " obd.png\r\n",
        "file={adaptadores}sub/obd.png " + size + " " + hash + " obd.png\r\n",
        "file={adaptadores}run.sh " + size + " " + hash + " obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + " http://other.test/obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + " //other.test/obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + " https:obd.png\r\n",
        "file={adaptadores}obd.png 0 " + hash + " obd.png\r\n",
        "file={adaptadores}obd.png 20000000 " + hash + " obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash.left(63) + "g obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + "\r\n",
        good,
        "program=4.0\r\n",
    };
    server.Set(kFolder + QStringLiteral("obd.png"), obd);
    const auto before = Snapshot();
    for (const QByteArray& line : lines) {
        SCOPED_TRACE(line.toStdString());
        ServeControl("newversion=3.0.1.0\r\n" + good + line);
        EXPECT_EQ(Run(), UpdateRun::State::Failed);
        EXPECT_EQ(failure, UpdateRun::Failure::Refused);
        EXPECT_EQ(server.Count(kFolder + QStringLiteral("obd.png")), 0);
        auto after = Snapshot();
        after.remove(QStringLiteral("log/WUPDATE.LOG"));
        EXPECT_EQ(after, before);
    }
}

TEST_F(UpdateRunTest, CancelMidDownloadReplacesNothing) {
    const HttpAnswer slow = HttpAnswer(200, newCatalogue.left(4000)).Trickle(5);
    server.Set(kFolder + QStringLiteral("catalogo.db"), slow);
    ServeControl("newversion=3.0.1.0\r\n" +
                 Line("{db}catalogo.db", newCatalogue.left(4000), "catalogo.db"));
    const auto before = Snapshot();
    bool partSeen = false;
    EXPECT_EQ(Run([&](UpdateRun& run) {
                  if (run.CurrentFile() == QLatin1String("db/catalogo.db") && run.Received() > 0 &&
                      run.state() == UpdateRun::State::Running) {
                      partSeen = QFile::exists(Target(QStringLiteral("db/catalogo.db.part")));
                      run.Cancel();
                  }
              }),
              UpdateRun::State::Cancelled);
    EXPECT_TRUE(partSeen);
    auto after = Snapshot();
    after.remove(QStringLiteral("log/WUPDATE.LOG"));
    EXPECT_EQ(after, before);
}

// Closing the wizard before the run began: a later Start does nothing.
TEST_F(UpdateRunTest, CancelBeforeStartFetchesNothing) {
    ServeControl("newversion=3.0.1.0\r\n");
    UpdateRun run(manager, ControlFileUrl(server.Base()), 3000000, places, timeouts);
    run.Cancel();
    EXPECT_EQ(run.state(), UpdateRun::State::Cancelled);
    run.Start();
    EXPECT_EQ(run.state(), UpdateRun::State::Cancelled);
    testsupport::Spin(100);
    EXPECT_TRUE(server.requests.isEmpty());
}

// A file that cannot be renamed over its target ends the update, named; the files renamed before
// it stay.
TEST_F(UpdateRunTest, ARenameFailureKeepsTheFilesRenamedBefore) {
    const QByteArray obd = Png(7);
    QFile::remove(Target(QStringLiteral("adaptadores/obd.png")));
    ASSERT_TRUE(QDir().mkpath(Target(QStringLiteral("adaptadores/obd.png/in"))));
    server.Set(kFolder + QStringLiteral("catalogo.db"), newCatalogue);
    server.Set(kFolder + QStringLiteral("obd.png"), obd);
    ServeControl("newversion=3.0.1.0\r\n" + Line("{db}catalogo.db", newCatalogue, "catalogo.db") +
                 Line("{adaptadores}obd.png", obd, "obd.png"));
    EXPECT_EQ(Run(), UpdateRun::State::Failed);
    EXPECT_EQ(failure, UpdateRun::Failure::Replace);
    EXPECT_EQ(detail, QStringLiteral("adaptadores/obd.png"));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("db/catalogo.db"))), newCatalogue);
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("adaptadores/obd.png.part"))));
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 0);
}

// The program is never downloaded: a newer one is named, and the update is offered again
// until it is installed.
TEST_F(UpdateRunTest, ANewerProgramIsOnlyNamed) {
    ServeControl("newversion=3.0.1.0\r\nprogram=3.0.1.0\r\n");
    EXPECT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_EQ(newerProgram, QStringLiteral("3.0.1.0"));
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 0);
    ServeControl("newversion=3.0.1.0\r\nprogram=3.0.0.0\r\n");
    EXPECT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_TRUE(newerProgram.isEmpty());
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 3000100);
}

TEST(UpdateParts, StalePartsAreRemovedAtStart) {
    QTemporaryDir root;
    Write(root.filePath(QStringLiteral("db/catalogo.db.part")), "x");
    Write(root.filePath(QStringLiteral("adaptadores/obd.png.part")), "x");
    Write(root.filePath(QStringLiteral("adaptadores/obd.png")), "x");
    RemoveStaleParts(root.path());
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("db/catalogo.db.part"))));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("adaptadores/obd.png.part"))));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("adaptadores/obd.png"))));
}

} // namespace
