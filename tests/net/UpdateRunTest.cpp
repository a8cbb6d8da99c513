/*
 * Exercises UpdateRun end to end against a local HTTP server and two temporary folders: a data
 * folder and one beside the program. It checks which files are replaced, what the last line of the
 * update log says, what is recorded as applied, and the Portuguese and Spanish messages shown.
 * SetUp builds an old and a new SQLite catalogue and a small picture. Each test serves a control
 * file whose file= lines name target, size, SHA-256 and source. The fixture's Run copies every
 * result out of the UpdateRun before it is destroyed. Helpers make PNGs, damaged files and
 * databases, and RAII guards lower the file-size limit or root's permission capabilities to cause
 * write failures.
 */
#include "net/UpdateRun.h"
#include "data/TextTable.h"
#include "net/ControlFile.h"
#include "net/ServerAddresses.h"
#include "net/StagedFileCheck.h"
#include "net/UpdateLog.h"
#include "net/UpdateRecord.h"
#include "net/ui/UpdateTexts.h"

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
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <linux/capability.h>
#include <memory>
#include <optional>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <system_error>
#include <unistd.h>

using testsupport::HttpAnswer;
using testsupport::LocalHttpServer;

namespace {

// The path the tests expect ControlFileUrl to produce from the server's base.
const QString kControlPath = QStringLiteral("/atualizacao/Motrix3/vlm.inf");
// A relative source resolves below this folder, as both obd.png and adaptadores/obd.png show; a
// source starting with / is taken as it stands.
const QString kFolder = QStringLiteral("/atualizacao/Motrix3/");

// The width changes the bytes, so pictures of different widths have different hashes and the run
// has to tell them apart.
QByteArray Png(int width, int height = 8) {
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// One colour, one bit a pixel: small in memory and on disk at any size.
QByteArray MonoPng(int width, int height) {
    // 8192x8192 at one bit a pixel is 8 MiB in memory, and the single colour compresses to a small
    // file.
    QImage image(width, height, QImage::Format_Mono);
    image.fill(0);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A picture whose header reads and whose pixel data is overwritten in the middle.
QByteArray DamagedPng() {
    // A gradient keeps the compressed stream long, so 40 bytes past the start of the IDAT data
    // still fall inside it. The 64 bytes written there break the pixel data while the header still
    // reads.
    QImage image(64, 64, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            image.setPixel(x, y, qRgb(x * 4, y * 4, (x * y) % 256));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    const qsizetype data = bytes.indexOf("IDAT") + 4;
    bytes.replace(data + 40, 64, QByteArray(64, 'x'));
    return bytes;
}

// The words of the program's own English reason that a message shows: the reason's words, less
// the names and numbers the message shows beside them and the units all three languages share.
QString EnglishWordsShown(const QString& message, const FailureReason& reason,
                          const QString& concerned) {
    // Words are runs of three or more ASCII letters. Words of the concerned text, of the reason's
    // values and the shared units are excused. Every other word of the English detail that appears
    // in the message as a whole word is returned. Example: detail "HTTP status 404" with message
    // "O servidor respondeu com o código HTTP 404." gives an empty result, because HTTP is shared
    // and "status" does not appear.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    const QStringList shared = {QStringLiteral("bytes"), QStringLiteral("pixels"),
                                QStringLiteral("HTTP"),  QStringLiteral("SHA"),
                                QStringLiteral("MiB"),   QStringLiteral("PNG")};
    QStringList names;
    for (auto m =
             word.globalMatch(concerned + QLatin1Char(' ') + reason.values.join(QLatin1Char(' ')));
         m.hasNext();)
        names << m.next().captured();
    QStringList shown;
    for (auto m = word.globalMatch(reason.detail); m.hasNext();) {
        const QString english = m.next().captured();
        if (shared.contains(english, Qt::CaseInsensitive) ||
            names.contains(english, Qt::CaseInsensitive))
            continue;
        // The look-arounds use \p{L}, so a match inside a longer word holding accented letters is
        // refused, which [A-Za-z] alone would allow.
        const QRegularExpression whole(QStringLiteral("(?<!\\p{L})") + english +
                                           QStringLiteral("(?!\\p{L})"),
                                       QRegularExpression::CaseInsensitiveOption);
        if (message.contains(whole))
            shown << english;
    }
    return shown.join(QLatin1Char(' '));
}

// A missing or unreadable file reads as a marker text, so it never compares equal to an empty
// file.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// The last line of a log, without its end.
QByteArray LastLine(const QByteArray& log) {
    // One trailing newline is dropped, then everything after the last remaining one is kept; a
    // single line, where lastIndexOf gives -1, comes back whole.
    const QByteArray body = log.endsWith('\n') ? log.chopped(1) : log;
    return body.mid(body.lastIndexOf('\n') + 1);
}

// Parent folders are made first. The ASSERT returns only from this helper, not from the test that
// calls it.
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
    // The copy keeps the demo file's mode, which may forbid writing; owner read and write lets
    // SQLite open it to write.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        // The connection is scoped so that it is destroyed before removeDatabase, which Qt
        // otherwise warns about as still in use.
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

// While it lives, no file of this process grows past bytes: a write that crosses the limit stores
// what fits, and the next one fails with EFBIG instead of a signal.
class FileSizeLimit {
public:
    // SIGXFSZ is ignored first, so that a write past RLIMIT_FSIZE fails with EFBIG and does not
    // end the process. The soft limit cannot rise above the hard one, hence the min.
    explicit FileSizeLimit(rlim_t bytes) : FOldSignal(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &FOld);
        rlimit limit = FOld;
        limit.rlim_cur = std::min(bytes, FOld.rlim_max);
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the signal, so the default signal action is back only once no
    // write can exceed the lowered limit.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FOld{};
    // The disposition that was in force before, put back by the destructor.
    void (*FOldSignal)(int);
};

// While it lives, this thread honours file permissions even as root: the capabilities that
// override them leave its effective set and stay permitted, to come back.
class PermissionsHonoured {
public:
    // Reads the thread's capability sets with the version 3 header, which needs two data structs.
    // Only the two capabilities are cleared, and only from the effective set, so they stay
    // permitted and the destructor can raise them again. If capget fails nothing is changed, and
    // the destructor restores nothing.
    PermissionsHonoured() {
        FSaved = ::syscall(SYS_capget, &FHeader, FOld) == 0;
        if (!FSaved)
            return;
        __user_cap_data_struct lowered[2] = {FOld[0], FOld[1]};
        // Both capabilities number below 32, so they sit in the first of the two data words.
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        ::syscall(SYS_capset, &FHeader, lowered);
    }
    ~PermissionsHonoured() {
        if (FSaved)
            ::syscall(SYS_capset, &FHeader, FOld);
    }
    PermissionsHonoured(const PermissionsHonoured&) = delete;
    PermissionsHonoured& operator=(const PermissionsHonoured&) = delete;

private:
    // Pid 0 names the calling thread, so only this thread's sets change.
    __user_cap_header_struct FHeader{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct FOld[2]{};
    bool FSaved = false;
};

// Whether a file can be made in folder; the file made is removed.
bool TakesAFile(const QString& folder) {
    const QByteArray probe = QFile::encodeName(QDir(folder).filePath(QStringLiteral("probe")));
    const int fd = ::open(probe.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        return false;
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

// Lowercase hex of SHA-256, 64 characters, the form a file= line carries.
QByteArray Sha(const QByteArray& bytes) {
    return QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex();
}

// One control-file line: target with its {place} prefix, size, hash and source, ended by CR LF.
// Size and hash are separate arguments, so a test can declare values that differ from the bytes
// served.
QByteArray Line(const char* target, qint64 size, const QByteArray& sha, const char* source) {
    return "file=" + QByteArray(target) + " " + QByteArray::number(size) + " " + sha + " " +
           source + "\r\n";
}
// The declared size and hash match the bytes, so only the download or the content checks can
// refuse the file.
QByteArray Line(const char* target, const QByteArray& bytes, const char* source) {
    return Line(target, bytes.size(), Sha(bytes), source);
}

class UpdateRunTest : public ::testing::Test {
protected:
    // The old catalogue holds a bare table; the new one is the demo catalogue with one extra
    // table, which the successful tests install. Root starts with the old catalogue and a 5-pixel
    // picture.
    void SetUp() override {
        ASSERT_TRUE(root.isValid() && program.isValid() && scratch.isValid());
        oldCatalogue = Database(scratch.filePath(QStringLiteral("old.db")),
                                {QStringLiteral("create table montadoras(x)")}, false);
        newCatalogue = Database(scratch.filePath(QStringLiteral("new.db")),
                                {QStringLiteral("create table extra(x)")}, true);
        Write(Target(QStringLiteral("db/catalogo.db")), oldCatalogue);
        Write(Target(QStringLiteral("adaptadores/obd.png")), Png(5));
        // The second member lists root and the program folder. The first test shows that a file
        // already current in the program folder is neither downloaded nor written to root.
        places = {root.path(),
                  {root.path(), program.path()},
                  root.filePath(QStringLiteral("log/WUPDATE.LOG")),
                  root.filePath(QStringLiteral("applied-update.txt"))};
        // Bounds a loaded machine cannot miss on a local request.
        timeouts.check = {10000, 5000, 20000, 1024 * 1024};
        // The download bounds are set apart from the check's; one test later narrows the window
        // and raises the base.
        timeouts.downloadConnectMs = 10000;
        timeouts.downloadInactivityMs = 5000;
        timeouts.downloadBaseMs = 20000;
    }

    // The target inside the data folder for a path relative to it.
    QString Target(const QString& relative) const { return root.filePath(relative); }

    // The files below the data folder with their contents.
    QMap<QString, QByteArray> Snapshot() const {
        // Keyed by path relative to root, so two snapshots compare equal only when the same files
        // hold the same bytes.
        QMap<QString, QByteArray> files;
        QDirIterator it(root.path(), QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            files.insert(QDir(root.path()).relativeFilePath(path), ReadAll(path));
        }
        return files;
    }

    // Every later request for the control file gets this text.
    void ServeControl(const QByteArray& text) { server.Set(kControlPath, text); }

    // A new UpdateRun for each call, so state never carries over between runs of one test. The run
    // is local, so every result the tests look at is copied into fields before it is destroyed.
    // onProgress receives the run itself on each Progress, which lets a test cancel mid-download.
    UpdateRun::State Run(const std::function<void(UpdateRun&)>& onProgress = {}) {
        UpdateRun run(manager, ControlFileUrl(server.Base()), offered, 3000000, places, timeouts);
        if (onProgress)
            QObject::connect(&run, &UpdateRun::Progress, [&] { onProgress(run); });
        run.Start();
        // EXPECT rather than ASSERT, so a run that never ends still has its results copied and its
        // state returned.
        EXPECT_TRUE(testsupport::SpinUntil([&] { return run.state() != UpdateRun::State::Running; },
                                           10000));
        replaced = run.Replaced();
        newerProgram = run.NewerProgram();
        failure = run.failure();
        detail = run.Detail();
        reason = run.Reason();
        replacedFiles = run.ReplacedFiles();
        notReplacedFiles = run.NotReplacedFiles();
        // Languages 1 and 2, which the tests read as Portuguese and Spanish.
        outcome = UpdateOutcomeText(run, 1);
        outcomeEs = UpdateOutcomeText(run, 2);
        return run.state();
    }

    // The last run's message names its cause in Portuguese and in Spanish, without the English
    // words of the reason that the log keeps.
    void ExpectCauseSaid(const QByteArray& portuguese, const QByteArray& spanish) const {
        const std::pair<QString, QByteArray> said[] = {{outcome, portuguese}, {outcomeEs, spanish}};
        for (const auto& [message, part] : said) {
            EXPECT_TRUE(message.contains(QString::fromUtf8(part))) << message.toStdString();
            EXPECT_EQ(EnglishWordsShown(message, reason, detail).toStdString(), "")
                << message.toStdString();
        }
    }

    QTemporaryDir root, program, scratch;
    QByteArray oldCatalogue, newCatalogue;
    QString offered = QStringLiteral("3.0.1.0"); // by the update check
    UpdatePlaces places;
    NetTimeouts timeouts;
    QNetworkAccessManager manager;
    LocalHttpServer server;
    int replaced = 0;
    QString newerProgram;
    UpdateRun::Failure failure = UpdateRun::Failure::None;
    QString detail;
    FailureReason reason;
    QStringList replacedFiles, notReplacedFiles;
    QString outcome, outcomeEs;
};

// The catalogue and obd.png replace older targets in root. gm16 matches the copy beside the
// program, so it is neither fetched nor written to root. vw is older beside the program, so the
// new one lands in root. That gives 3 replaced. The unknown key line is ignored, and the record
// reads 3000100 after 3.0.1.0.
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
    // A file current beside the program is not copied into the data folder.
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("adaptadores/gm16.png"))));
    EXPECT_EQ(server.Count(kFolder + QStringLiteral("adaptadores/gm16.png")), 0);
    // No partial file may remain after a finished run.
    for (const QString& file : Snapshot().keys())
        EXPECT_FALSE(file.endsWith(QLatin1String(".part"))) << file.toStdString();
    const QByteArray log = ReadAll(places.logFile);
    EXPECT_TRUE(log.contains("db/catalogo.db 3.0.1.0")) << log.toStdString();
    EXPECT_TRUE(log.contains("adaptadores/vw.png 3.0.1.0"));
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 3000100);

    // In the second run every target already matches, so only the control file is fetched and the
    // log grows by one line.
    const int requests = static_cast<int>(server.requests.size());
    ASSERT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_EQ(replaced, 0);
    EXPECT_EQ(server.requests.size(), requests + 1); // the information file only
    EXPECT_EQ(ReadAll(places.logFile).count('\n'), log.count('\n') + 1);
}

// Each case serves one catalogue line and one picture line and breaks one of them, at the server,
// in the content, or in the file system. Afterwards root must be as it was apart from the log, no
// .part may remain even as a dangling link, nothing is recorded, and the last log line and both
// messages name the cause.
TEST_F(UpdateRunTest, FaultyDownloadsReplaceNothing) {
    // Qt's own texts in Portuguese, as the program shows them: the log stays English.
    TLangDispatcher languages;
    languages.SetActiveLanguage(idPortugues);
    const QByteArray obd = Png(7);
    const QByteArray empty = Database(scratch.filePath(QStringLiteral("empty.db")),
                                      {QStringLiteral("create table other(x)")}, false);
    const QByteArray otherColumns = Database(
        scratch.filePath(QStringLiteral("columns.db")),
        {QStringLiteral("drop table montadoras"), QStringLiteral("create table montadoras(x)")},
        true);
    const QByteArray wal = Database(scratch.filePath(QStringLiteral("wal.db")),
                                    {QStringLiteral("pragma journal_mode = wal")}, true);
    ASSERT_EQ(wal.at(18), 2);
    const QByteArray notPng = "not a picture at all";
    const HttpAnswer early = HttpAnswer(200, newCatalogue).CloseEarly();
    const QByteArray size = QByteArray::number(newCatalogue.size());
    const QByteArray catalogueLine = Line("{db}catalogo.db", newCatalogue, "catalogo.db");
    const QByteArray pictureLine = Line("{adaptadores}obd.png", obd, "obd.png");
    // The C library's text for an errno, as the log carries it.
    const auto words = [](int error) {
        return QByteArray::fromStdString(std::generic_category().message(error));
    };
    const QByteArray adaptadores = Target(QStringLiteral("adaptadores")).toUtf8();
    // 8192x64 at 4 bytes a pixel is 2,097,152 bytes, 2 MiB, over the 1 MiB the reader is limited
    // to for that case.
    const QByteArray wide = Png(8192, 64); // 2 MiB of pixels
    // The file stays small, while the reader's estimate at 4 bytes a pixel is 8192 * 8192 * 4
    // bytes.
    const QByteArray huge = MonoPng(8192, 8192);
    const QByteArray hugeMiB = "256"; // at the reader's 32 bits a pixel
    // Read at run time, so the expected text follows whatever the reader's limit is.
    const QByteArray readerMiB = QByteArray::number(QImageReader::allocationLimit());
    // One pixel past 8192 on a side and tiny in memory, so only the side bound can refuse it.
    const QByteArray tooWide = Png(8193, 1);
    const QByteArray damaged = DamagedPng();
    // Six bytes, shorter than SQLite's 100-byte header, as the expected "6 bytes" shows.
    const QByteArray stub = "SQLite";
    // The table list's page overwritten after the header.
    const QByteArray malformed =
        QByteArray(newCatalogue).replace(100, 400, QByteArray(400, '\xff'));
    // The empty database has none of the required tables; the run is expected to name the first
    // one.
    const QByteArray tableName = CatalogueTableNames().first().toUtf8();
    using F = UpdateRun::Failure;
    // What the run meets besides the server's answers.
    enum class Limit {
        None,
        FullDisk,       // the catalogue is written to /dev/full
        FileSize,       // the disk fills inside a chunk of the catalogue
        ReaderMemory,   // the picture reader takes 1 MiB
        FolderIsAFile,  // a plain file stands where the pictures' folder goes
        PartInNoFolder, // the catalogue's partial file links into a folder that is not there
        PartUnderAFile, // the catalogue's partial file links below a plain file
        ReadOnlyFolder, // db/ takes no file, root's privilege set aside
    };
    // Each case holds the two lines served, the two answers, the failure stage expected, the file
    // and reason of the log line, the message parts in both languages, and the condition set up
    // besides the server.
    struct Case {
        const char* name;
        QByteArray catalogueLine;
        HttpAnswer catalogue;
        QByteArray pictureLine;
        HttpAnswer picture;
        F failure;
        // The failure's line in the log: the file and why.
        QByteArray file;
        QByteArray reason;
        // What the message says of it in Portuguese and in Spanish.
        QByteArray portuguese, spanish;
        Limit limit = Limit::None;
    } cases[] = {
        {"bad hash",
         Line("{db}catalogo.db", newCatalogue.size(), Sha("other"), "catalogo.db"),
         {200, newCatalogue},
         pictureLine,
         {200, obd},
         F::Check,
         "db/catalogo.db",
         "SHA-256 does not match",
         "O arquivo db/catalogo.db baixado não confere: seu SHA-256 é diferente do declarado.",
         "El archivo db/catalogo.db descargado no coincide: su SHA-256 es distinto del declarado."},
        {"longer than declared",
         catalogueLine,
         {200, newCatalogue + "tail"},
         pictureLine,
         {200, obd},
         F::Download,
         "db/catalogo.db",
         QByteArray::number(newCatalogue.size() + 4) + " bytes announced, more than " + size,
         "O arquivo db/catalogo.db não pôde ser baixado. O servidor anunciou " +
             QByteArray::number(newCatalogue.size() + 4) + " bytes, mais que o limite de " + size +
             " bytes.",
         "El archivo db/catalogo.db no pudo descargarse. El servidor anunció " +
             QByteArray::number(newCatalogue.size() + 4) + " bytes, más que el límite de " + size +
             " bytes."},
        {"shorter than declared",
         catalogueLine,
         HttpAnswer(200, newCatalogue.left(100)).NoLength(),
         pictureLine,
         {200, obd},
         F::Check,
         "db/catalogo.db",
         "100 bytes, not the " + size + " declared",
         "baixado não confere: tem 100 bytes, e não os " + size + " declarados.",
         "descargado no coincide: tiene 100 bytes, y no los " + size + " declarados."},
        {"closed early",
         catalogueLine,
         early,
         pictureLine,
         {200, obd},
         F::Download,
         "db/catalogo.db",
         "connection closed by the server before the whole answer came (RemoteHostClosedError)",
         "O servidor encerrou a conexão antes do fim da transferência.",
         "El servidor cerró la conexión antes del final de la transferencia."},
        {"catalogue without its tables",
         Line("{db}catalogo.db", empty, "catalogo.db"),
         {200, empty},
         pictureLine,
         {200, obd},
         F::Check,
         "db/catalogo.db",
         "table missing: " + tableName,
         "Falta a tabela " + tableName + " no catálogo db/catalogo.db baixado.",
         "Falta la tabla " + tableName + " en el catálogo db/catalogo.db descargado."},
        {"catalogue with the right tables but other columns",
         Line("{db}catalogo.db", otherColumns, "catalogo.db"),
         {200, otherColumns},
         pictureLine,
         {200, obd},
         F::Check,
         "db/catalogo.db",
         "column missing: montadoras.",
         "Falta a coluna montadoras.",
         "Falta la columna montadoras."},
        {"catalogue in WAL mode",
         Line("{db}catalogo.db", wal, "catalogo.db"),
         {200, wal},
         pictureLine,
         {200, obd},
         F::Check,
         "db/catalogo.db",
         "file format versions 2/2, not 1/1",
         "formato de banco de dados que o programa não aceita (versões de formato 2/2",
         "formato de base de datos que el programa no acepta (versiones de formato 2/2"},
        {"catalogue shorter than a database header",
         Line("{db}catalogo.db", stub, "catalogo.db"),
         {200, stub},
         pictureLine,
         {200, obd},
         F::Check,
         "db/catalogo.db",
         "no database header: 6 bytes",
         "O catálogo db/catalogo.db baixado não é um banco de dados.",
         "El catálogo db/catalogo.db descargado no es una base de datos."},
        {"catalogue whose table list is damaged",
         Line("{db}catalogo.db", malformed, "catalogo.db"),
         {200, malformed},
         pictureLine,
         {200, obd},
         F::Check,
         "db/catalogo.db",
         "the database is damaged: its quick check failed: database disk image is malformed "
         "(SQLite code 11)",
         "O catálogo db/catalogo.db baixado está danificado.",
         "El catálogo db/catalogo.db descargado está dañado."},
        {"picture that is none",
         catalogueLine,
         {200, newCatalogue},
         Line("{adaptadores}obd.png", notPng, "obd.png"),
         {200, notPng},
         F::Check,
         "adaptadores/obd.png",
         "no PNG picture header could be read",
         "A imagem adaptadores/obd.png baixada não pôde ser lida: não é uma imagem PNG.",
         "La imagen adaptadores/obd.png descargada no pudo leerse: no es una imagen PNG."},
        {"picture whose data is damaged",
         catalogueLine,
         {200, newCatalogue},
         Line("{adaptadores}obd.png", damaged, "obd.png"),
         {200, damaged},
         F::Check,
         "adaptadores/obd.png",
         "the picture's data could not be read (InvalidDataError)",
         "A imagem adaptadores/obd.png baixada está danificada e não pôde ser lida.",
         "La imagen adaptadores/obd.png descargada está dañada y no pudo leerse."},
        {"compressed picture that does not unpack",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         HttpAnswer(200, "not gzip at all").Header("Content-Encoding: gzip"),
         F::Download,
         "adaptadores/obd.png",
         "the answer's content, encoded as gzip, could not be unpacked",
         "O arquivo adaptadores/obd.png não pôde ser baixado. Os dados compactados enviados pelo "
         "servidor não puderam ser descompactados.",
         "El archivo adaptadores/obd.png no pudo descargarse. Los datos comprimidos enviados por "
         "el servidor no pudieron descomprimirse."},
        {"404",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         {404, obd},
         F::Download,
         "adaptadores/obd.png",
         "HTTP status 404",
         "O servidor respondeu com o código HTTP 404.",
         "El servidor respondió con el código HTTP 404."},
        {"full disk",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         {200, obd},
         F::Replace,
         "db/catalogo.db",
         words(ENOSPC),
         "O arquivo db/catalogo.db não pôde ser gravado: não há espaço livre no disco.",
         "El archivo db/catalogo.db no pudo grabarse: no queda espacio libre en el disco.",
         Limit::FullDisk},
        // A cause with no sentence of its own is told in the system's words.
        {"disk filled inside a chunk",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         {200, obd},
         F::Replace,
         "db/catalogo.db",
         words(EFBIG),
         "O arquivo db/catalogo.db não pôde ser gravado: " + words(EFBIG) + ".",
         "El archivo db/catalogo.db no pudo grabarse: " + words(EFBIG) + ".",
         Limit::FileSize},
        {"a plain file where the pictures' folder goes",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         {200, obd},
         F::Replace,
         adaptadores,
         words(ENOTDIR),
         "A pasta " + adaptadores +
             " não pôde ser criada: ela ou uma parte do seu caminho é um arquivo, e não uma pasta.",
         "La carpeta " + adaptadores +
             " no pudo crearse: ella o una parte de su ruta es un archivo, y no una carpeta.",
         Limit::FolderIsAFile},
        {"partial file in a folder that is not there",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         {200, obd},
         F::Replace,
         "db/catalogo.db",
         words(ENOENT),
         "O arquivo db/catalogo.db não pôde ser gravado: uma pasta do seu caminho não existe.",
         "El archivo db/catalogo.db no pudo grabarse: una carpeta de su ruta no existe.",
         Limit::PartInNoFolder},
        {"partial file below a plain file",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         {200, obd},
         F::Replace,
         "db/catalogo.db",
         words(ENOTDIR),
         "O arquivo db/catalogo.db não pôde ser gravado: uma parte do seu caminho é um arquivo, e "
         "não uma pasta.",
         "El archivo db/catalogo.db no pudo grabarse: una parte de su ruta es un archivo, y no "
         "una carpeta.",
         Limit::PartUnderAFile},
        {"read-only folder",
         catalogueLine,
         {200, newCatalogue},
         pictureLine,
         {200, obd},
         F::Replace,
         "db/catalogo.db",
         words(EACCES),
         "O arquivo db/catalogo.db não pôde ser gravado: não há permissão para isso.",
         "El archivo db/catalogo.db no pudo grabarse: no hay permiso para ello.",
         Limit::ReadOnlyFolder},
        {"picture past the reader's memory bound",
         catalogueLine,
         {200, newCatalogue},
         Line("{adaptadores}obd.png", wide, "obd.png"),
         {200, wide},
         F::Check,
         "adaptadores/obd.png",
         "8192x64 pixels need 2 MiB, more than the 1 MiB a picture may take",
         "A imagem adaptadores/obd.png baixada é grande demais: 8192x64 pixels ocupariam 2 MiB de "
         "memória, mais que os 1 MiB permitidos.",
         "La imagen adaptadores/obd.png descargada es demasiado grande: 8192x64 píxeles ocuparían "
         "2 MiB de memoria, más que los 1 MiB permitidos.",
         Limit::ReaderMemory},
        {"picture of 8192x8192",
         catalogueLine,
         {200, newCatalogue},
         Line("{adaptadores}obd.png", huge, "obd.png"),
         {200, huge},
         F::Check,
         "adaptadores/obd.png",
         "8192x8192 pixels need " + hugeMiB + " MiB, more than the " + readerMiB +
             " MiB a picture may take",
         "A imagem adaptadores/obd.png baixada é grande demais: 8192x8192 pixels ocupariam " +
             hugeMiB + " MiB de memória, mais que os " + readerMiB + " MiB permitidos.",
         "La imagen adaptadores/obd.png descargada es demasiado grande: 8192x8192 píxeles "
         "ocuparían " +
             hugeMiB + " MiB de memoria, más que los " + readerMiB + " MiB permitidos."},
        {"picture wider than the widest",
         catalogueLine,
         {200, newCatalogue},
         Line("{adaptadores}obd.png", tooWide, "obd.png"),
         {200, tooWide},
         F::Check,
         "adaptadores/obd.png",
         "8193x1 pixels, more than 8192 on a side",
         "A imagem adaptadores/obd.png baixada é grande demais: 8193x1 pixels, mais de 8192 "
         "pixels de lado.",
         "La imagen adaptadores/obd.png descargada es demasiado grande: 8193x1 píxeles, más de "
         "8192 píxeles por lado."},
    };
    // The catalogue's folder, made read-only in one case.
    const QString db = Target(QStringLiteral("db"));
    // The partial file the run writes for the catalogue; three cases place a link here first.
    const QString part = Target(QStringLiteral("db/catalogo.db.part"));
    // The cases run in turn against the same root. Each one that changes the file system undoes
    // the change before the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The picture folder is swapped for a plain file before the snapshot, so "before" includes
        // it and the run must leave it untouched; the change is undone at the end of the loop.
        if (c.limit == Limit::FolderIsAFile) {
            ASSERT_TRUE(QDir(QString::fromUtf8(adaptadores)).removeRecursively());
            Write(QString::fromUtf8(adaptadores), "a plain file");
        }
        const auto before = Snapshot();
        // Both source files are served from the folder root, matching the catalogo.db and obd.png
        // sources of the lines.
        server.Set(kFolder + QStringLiteral("catalogo.db"), c.catalogue);
        server.Set(kFolder + QStringLiteral("obd.png"), c.picture);
        ServeControl("newversion=3.0.1.0\r\n" + c.catalogueLine + c.pictureLine);
        // /dev/full accepts the open, and every write fails with ENOSPC, so writing through the
        // link meets a full disk.
        if (c.limit == Limit::FullDisk) {
            ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), part));
        }
        // The link dangles into a folder that does not exist, so opening through it fails with
        // ENOENT.
        if (c.limit == Limit::PartInNoFolder) {
            ASSERT_TRUE(
                QFile::link(scratch.filePath(QStringLiteral("none/catalogo.db.part")), part));
        }
        // old.db is a plain file, so a path below it fails with ENOTDIR.
        if (c.limit == Limit::PartUnderAFile) {
            ASSERT_TRUE(
                QFile::link(scratch.filePath(QStringLiteral("old.db/catalogo.db.part")), part));
        }
        {
            // The scope guard puts the mode back however the block ends, including the skip and a
            // failed assertion.
            const auto permissions = QFile::permissions(db);
            const auto restore = qScopeGuard([&] { QFile::setPermissions(db, permissions); });
            std::optional<PermissionsHonoured> honoured;
            // The mode is lowered first and the capabilities after, because as root the mode alone
            // would not stop a write.
            if (c.limit == Limit::ReadOnlyFolder) {
                ASSERT_TRUE(QFile::setPermissions(db, QFile::ReadOwner | QFile::ExeOwner));
                honoured.emplace();
                // If a probe file can still be made, the folder refuses nothing and the case would
                // test nothing, so it is skipped.
                if (TakesAFile(db)) {
                    std::fprintf(stderr, "Skipped \"%s\": this process writes past permissions\n",
                                 c.name);
                    continue;
                }
            }
            std::optional<FileSizeLimit> fileSize;
            if (c.limit == Limit::FileSize) {
                // Far above the log's size; odd, so that it falls inside a chunk, not between two.
                ASSERT_GT(newCatalogue.size(), 64 * 1024);
                // size / 2 | 1 sets the lowest bit: a 300000-byte catalogue would give 150000 | 1
                // = 150001.
                fileSize.emplace(static_cast<rlim_t>(newCatalogue.size() / 2 | 1));
            }
            // The reader's limit is process-wide, so it is saved and put back right after the run
            // for later cases and tests.
            const int readerMemory = QImageReader::allocationLimit();
            if (c.limit == Limit::ReaderMemory)
                QImageReader::setAllocationLimit(1);
            EXPECT_EQ(Run(), UpdateRun::State::Failed);
            QImageReader::setAllocationLimit(readerMemory);
        }
        EXPECT_EQ(failure, c.failure);
        // The log is left out of the comparison because each run appends a line to it.
        auto after = Snapshot();
        after.remove(QStringLiteral("log/WUPDATE.LOG"));
        auto expected = before;
        expected.remove(QStringLiteral("log/WUPDATE.LOG"));
        EXPECT_EQ(after, expected);
        // exists() follows a link and so misses a dangling one; isSymLink catches a link left
        // behind.
        EXPECT_FALSE(QFileInfo(part).exists() || QFileInfo(part).isSymLink());
        // 0 is what the record reads when nothing was recorded.
        EXPECT_EQ(ReadUpdateRecord(places.recordFile), 0);
        const QByteArray logged = LastLine(ReadAll(places.logFile));
        const QByteArray failed = "failed: " + c.file + ": ";
        EXPECT_TRUE(logged.contains(failed + c.reason)) << logged.toStdString();
        // EFBIG has no sentence of its own, so the message carries the system's words.
        if (c.limit == Limit::FileSize) {
            EXPECT_TRUE(outcome.contains(QString::fromUtf8(c.reason))) << outcome.toStdString();
        }
        ExpectCauseSaid(c.portuguese, c.spanish);
        // Puts back the folder and the picture that SetUp made.
        if (c.limit == Limit::FolderIsAFile) {
            QFile::remove(QString::fromUtf8(adaptadores));
            Write(Target(QStringLiteral("adaptadores/obd.png")), Png(5));
        }
    }
}

// Header bytes 18 and 19 other than 1 and 1 make SQLite read the catalogue as WAL, or not at all;
// installed, it would grow side files.
TEST_F(UpdateRunTest, OnlyACatalogueWithFormatBytesOneAndOneIsInstalled) {
    // The new catalogue must start as 1/1, so each case changes only the two bytes. The line is
    // built from the changed bytes, so size and hash always match what is served.
    ASSERT_EQ(newCatalogue.mid(18, 2), QByteArray("\x01\x01"));
    const struct {
        char write, read;
        bool accepted;
    } cases[] = {{1, 1, true}, {2, 2, false}, {1, 2, false}, {2, 1, false}, {3, 3, false}};
    for (const auto& c : cases) {
        // pair reads like "1/2", the form the log uses.
        const QByteArray pair = QByteArray::number(c.write) + "/" + QByteArray::number(c.read);
        SCOPED_TRACE(pair.toStdString());
        QByteArray catalogue = newCatalogue;
        catalogue[18] = c.write;
        catalogue[19] = c.read;
        // Each case reinstalls the old catalogue and removes the record, so acceptance is judged
        // afresh.
        Write(Target(QStringLiteral("db/catalogo.db")), oldCatalogue);
        QFile::remove(places.recordFile);
        server.Set(kFolder + QStringLiteral("catalogo.db"), catalogue);
        ServeControl("newversion=3.0.1.0\r\n" + Line("{db}catalogo.db", catalogue, "catalogo.db"));
        EXPECT_EQ(Run(), c.accepted ? UpdateRun::State::Finished : UpdateRun::State::Failed);
        EXPECT_EQ(Sha(ReadAll(Target(QStringLiteral("db/catalogo.db")))),
                  Sha(c.accepted ? catalogue : oldCatalogue));
        EXPECT_EQ(ReadUpdateRecord(places.recordFile), c.accepted ? 3000100 : 0);
        if (!c.accepted) {
            const QByteArray logged = LastLine(ReadAll(places.logFile));
            EXPECT_TRUE(logged.endsWith("failed: db/catalogo.db: file format versions " + pair +
                                        ", not 1/1"))
                << logged.toStdString();
        }
    }
}

// Each case follows a good picture line with one bad line. The whole control file is refused, and
// obd.png is never requested, even though the good line comes first. The bad lines cover paths
// leaving their folder, absolute or unknown places, names the place does not take, sources on
// another host or with a scheme, a zero or oversized size, a non-hex hash digit, a missing source,
// the good line repeated, a program line of two parts, and raw control bytes and a huge name.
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
        "file={adaptadores}.png " + size + " " + hash + " obd.png\r\n",
        "file={adaptadores}.obd.png " + size + " " + hash + " obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + " http://other.test/obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + " //other.test/obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + " https:obd.png\r\n",
        "file={adaptadores}obd.png 0 " + hash + " obd.png\r\n",
        "file={adaptadores}obd.png 20000000 " + hash + " obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash.left(63) + "g obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + "\r\n",
        good,
        "program=4.0\r\n",
        // The server's text reaches the log escaped and cut.
        "file={db}\x1b[2J " + size + " " + hash + " obd.png\r\n",
        "file={adaptadores}a" + QByteArray(1, '\0') + ".png " + size + " " + hash + " obd.png\r\n",
        "file={adaptadores}obd.png " + size + " " + hash + " https://x.test/\x1b]0;t\x07\r\n",
        "file=" + QByteArray(1000000, 'x') + " " + size + " " + hash + " obd.png\r\n",
    };
    // obd.png is served, so a download would succeed if one were tried; a count of 0 shows none
    // was.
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
        const QByteArray logged = LastLine(ReadAll(places.logFile));
        EXPECT_TRUE(logged.contains("failed: ")) << logged.left(300).toStdString();
        // Server text is escaped and cut, so even the million-character target leaves a line under
        // 400 bytes.
        EXPECT_LT(logged.size(), 400);
        // char is signed here, so bytes of UTF-8 accents are negative and pass; only raw control
        // bytes fail.
        EXPECT_FALSE(std::any_of(logged.begin(), logged.end(), [](char c) {
            return c >= 0 && c < ' ';
        })) << logged.left(300).toStdString();
        // Every refused line leads to the same message part in both languages.
        ExpectCauseSaid("informações de atualização do servidor",
                        "información de actualización del servidor");
    }
}

// The trickling answer keeps the download going while Progress fires.
TEST_F(UpdateRunTest, CancelMidDownloadReplacesNothing) {
    const HttpAnswer slow = HttpAnswer(200, newCatalogue.left(4000)).Trickle(5);
    server.Set(kFolder + QStringLiteral("catalogo.db"), slow);
    ServeControl("newversion=3.0.1.0\r\n" +
                 Line("{db}catalogo.db", newCatalogue.left(4000), "catalogo.db"));
    const auto before = Snapshot();
    bool partSeen = false;
    // The callback cancels on the first progress with bytes received for the catalogue, after
    // noting that the .part exists, which proves the cancel has a partial file to remove.
    EXPECT_EQ(Run([&](UpdateRun& run) {
                  // The Running check keeps it from acting again on progress that comes after the
                  // cancel.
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
    // Built directly and not through the fixture's Run, so the run can be cancelled before Start.
    UpdateRun run(manager, ControlFileUrl(server.Base()), offered, 3000000, places, timeouts);
    run.Cancel();
    EXPECT_EQ(run.state(), UpdateRun::State::Cancelled);
    run.Start();
    EXPECT_EQ(run.state(), UpdateRun::State::Cancelled);
    // The loop turns: a call that Start queued runs before this one, and a request of the same
    // manager made after it returns only once the server has read it.
    bool turned = false;
    // A queued call on the manager's thread runs after any call that Start queued before it.
    QMetaObject::invokeMethod(
        &manager, [&turned] { turned = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(testsupport::SpinUntil([&turned] { return turned; }));
    // A request's reply is made, as the manager's child, when the request is: none was.
    EXPECT_TRUE(manager.findChildren<QNetworkReply*>().isEmpty());
    const QString marker = QStringLiteral("/after-the-cancel");
    server.Set(marker, QByteArray("x"));
    // The unique_ptr owns the reply and deletes it at the end of the test.
    const std::unique_ptr<QNetworkReply> after(manager.get(QNetworkRequest(server.Url(marker))));
    ASSERT_TRUE(testsupport::SpinUntil([&after] { return after->isFinished(); }));
    // Only the marker reached the server, so the control file was never asked for.
    EXPECT_EQ(server.requests.join(QLatin1Char(' ')).toStdString(), marker.toStdString());
    EXPECT_EQ(run.state(), UpdateRun::State::Cancelled);
}

// A file that cannot be renamed over its target ends the update, named; the files renamed before
// it stay.
TEST_F(UpdateRunTest, ARenameFailureKeepsTheFilesRenamedBefore) {
    // A folder with a child now stands at the picture's target, so renaming over it fails with
    // EISDIR. The catalogue is listed first, has already been renamed, and stays.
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
    EXPECT_EQ(reason.detail, QString::fromStdString(std::generic_category().message(EISDIR)));
    EXPECT_EQ(replacedFiles, QStringList{QStringLiteral("db/catalogo.db")});
    EXPECT_EQ(notReplacedFiles, QStringList{QStringLiteral("adaptadores/obd.png")});
    EXPECT_TRUE(outcome.contains(QStringLiteral("substituídos: db/catalogo.db.")))
        << outcome.toStdString();
    EXPECT_TRUE(outcome.contains(QStringLiteral("não substituídos: adaptadores/obd.png.")));
    EXPECT_FALSE(outcome.contains(QStringLiteral("nenhum arquivo")));
    EXPECT_TRUE(ReadAll(places.logFile)
                    .contains("replaced: db/catalogo.db; not replaced: adaptadores/obd.png"));
    EXPECT_EQ(ReadAll(Target(QStringLiteral("db/catalogo.db"))), newCatalogue);
    EXPECT_FALSE(QFile::exists(Target(QStringLiteral("adaptadores/obd.png.part"))));
    // A partial update is not recorded, so the version is offered again.
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 0);
}

// The program is never downloaded: a newer one is named, and the update is offered again
// until it is installed.
TEST_F(UpdateRunTest, ANewerProgramIsOnlyNamed) {
    // program= with no file= line: nothing is downloaded, the newer program is named, and nothing
    // is recorded.
    ServeControl("newversion=3.0.1.0\r\nprogram=3.0.1.0\r\n");
    EXPECT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_EQ(newerProgram, QStringLiteral("3.0.1.0"));
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 0);
    EXPECT_TRUE(LastLine(ReadAll(places.logFile))
                    .endsWith(" nothing applied: program 3.0.1.0 is newer, left to the package "
                              "manager"));
    EXPECT_EQ(outcome, QStringLiteral("Os arquivos já estão atualizados.\nA versão 3.0.1.0 do "
                                      "programa está disponível pelo gerenciador de pacotes do "
                                      "sistema."));
    // Files beside it are applied, and still not recorded.
    server.Set(kFolder + QStringLiteral("catalogo.db"), newCatalogue);
    // With a file= line, the catalogue is replaced, but a newer program still keeps the version
    // from being recorded.
    ServeControl("newversion=3.0.1.0\r\nprogram=3.0.2.0\r\n" +
                 Line("{db}catalogo.db", newCatalogue, "catalogo.db"));
    EXPECT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_EQ(replaced, 1);
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 0);
    EXPECT_TRUE(LastLine(ReadAll(places.logFile))
                    .endsWith(" done 3.0.1.0; program 3.0.2.0 is newer, left to the package "
                              "manager"));
    // Beside files to update, an older program is only left unnamed.
    Write(Target(QStringLiteral("db/catalogo.db")), oldCatalogue);
    ServeControl("newversion=3.0.1.0\r\nprogram=3.0.0.0\r\n" +
                 Line("{db}catalogo.db", newCatalogue, "catalogo.db"));
    EXPECT_EQ(Run(), UpdateRun::State::Finished);
    EXPECT_TRUE(newerProgram.isEmpty());
    EXPECT_EQ(ReadUpdateRecord(places.recordFile), 3000100);
}

// The free space is asked of the file system itself; a machine that cannot tell does not stop
// the update, one that tells too little does.
TEST_F(UpdateRunTest, FreeSpaceStopsTheUpdateOnlyWhenKnownAndTooSmall) {
    // freeBytes is a hook in places. Each case answers it with its own value and must be asked
    // exactly once, for the catalogue's folder.
    server.Set(kFolder + QStringLiteral("catalogo.db"), newCatalogue);
    ServeControl("newversion=3.0.1.0\r\n" + Line("{db}catalogo.db", newCatalogue, "catalogo.db"));
    const qint64 size = newCatalogue.size();
    const struct {
        const char* name;
        std::optional<qint64> free;
        UpdateRun::State state;
    } cases[] = {
        {"too small", size - 1, UpdateRun::State::Failed},
        {"unknown", std::nullopt, UpdateRun::State::Finished},
        {"enough", size, UpdateRun::State::Finished},
    };
    // One byte short fails before any download; unknown goes on; exactly the size is enough.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Write(Target(QStringLiteral("db/catalogo.db")), oldCatalogue);
        QStringList asked;
        places.freeBytes = [&](const QString& folder) {
            asked << folder;
            return c.free;
        };
        EXPECT_EQ(Run(), c.state);
        EXPECT_EQ(asked, QStringList{Target(QStringLiteral("db"))});
        if (c.state == UpdateRun::State::Failed) {
            EXPECT_EQ(failure, UpdateRun::Failure::NoSpace);
            EXPECT_TRUE(LastLine(ReadAll(places.logFile))
                            .endsWith("failed: " + Target(QStringLiteral("db")).toUtf8() + ": " +
                                      QByteArray::number(size) + " bytes needed, " +
                                      QByteArray::number(size - 1) + " free"));
            EXPECT_EQ(ReadAll(Target(QStringLiteral("db/catalogo.db"))), oldCatalogue);
            EXPECT_EQ(server.Count(kFolder + QStringLiteral("catalogo.db")), 0);
            // Whole KiB: what is needed rounded up, what is free rounded down.
            const QByteArray db = Target(QStringLiteral("db")).toUtf8();
            // For a 300000-byte catalogue, needed is (300000 + 1023) / 1024 = 293 KB and free is
            // 299999 / 1024 = 292 KB.
            const QByteArray needed = QByteArray::number((size + 1023) / 1024);
            const QByteArray free = QByteArray::number((size - 1) / 1024);
            ExpectCauseSaid("Não há espaço livre suficiente em " + db + ": são necessários " +
                                needed + " KB e há " + free + " KB livres.",
                            "No hay suficiente espacio libre en " + db + ": se necesitan " +
                                needed + " KB y hay " + free + " KB libres.");
        } else {
            EXPECT_EQ(ReadAll(Target(QStringLiteral("db/catalogo.db"))), newCatalogue);
        }
    }
    // The real query answers for a folder on any machine, mount table or not.
    EXPECT_TRUE(FreeBytes(root.path()).has_value());
}

// Lines end in CR, LF or CR LF; the version itself is ended by a CR. A file that names nothing
// to do is refused and not recorded, so the real update of that version still comes. One past
// its size bound is not read, and the message says why.
TEST_F(UpdateRunTest, ControlFileLinesAndWhatIsRecorded) {
    // The catalogue is served for every case; only the control file changes.
    server.Set(kFolder + QStringLiteral("catalogo.db"), newCatalogue);
    // A file= line without its CR LF, so that each case chooses its own line ends.
    const QByteArray file = Line("{db}catalogo.db", newCatalogue, "catalogo.db").chopped(2);
    // A valid control file padded with capBytes newlines, so its announced length passes the
    // check's bound and it is refused before it is read.
    const QByteArray large =
        "newversion=3.0.1.0\r" + file + "\r" + QByteArray(timeouts.check.capBytes, '\n');
    const QByteArray announced = QByteArray::number(large.size());
    const QByteArray cap = QByteArray::number(timeouts.check.capBytes);
    const QByteArray tooLarge = announced + " bytes announced, more than " + cap;
    const QByteArray nothing = "As informações de atualização do servidor não indicam nenhum "
                               "arquivo nem um programa mais novo.";
    const QByteArray nada = "La información de actualización del servidor no indica ningún "
                            "archivo ni un programa más nuevo.";
    const QByteArray line = "Uma linha de arquivo das informações de atualização do servidor ";
    const QByteArray linea =
        "Una línea de archivo de la información de actualización del servidor ";
    // A line whose only fault is the declared size. 16777217 is one over 16 MiB (16777216) for a
    // picture, and 2147483649 one over 2048 MiB (2147483648) for the catalogue.
    const auto sized = [](const QByteArray& target, const QByteArray& size) {
        return "newversion=3.0.1.0\rfile=" + target + " " + size + " " + Sha("x") + " x\r";
    };
    const struct {
        const char* name;
        QByteArray control;
        bool inPlace; // the new catalogue is already the data folder's
        UpdateRun::State state;
        int replaced;
        UpdateRun::Failure failure = UpdateRun::Failure::Refused; // when it failed
        QByteArray why = {}; // in the log's last line; empty, not checked
        // What the message says of it in Portuguese and in Spanish.
        QByteArray portuguese = {}, spanish = {};
    } cases[] = {
        {"CR LF", "newversion=3.0.1.0\r\n" + file + "\r\n", false, UpdateRun::State::Finished, 1},
        {"CR only", "newversion=3.0.1.0\r" + file + "\r", false, UpdateRun::State::Finished, 1},
        {"CR after the version, then LF", "newversion=3.0.1.0\r\n" + file + "\n", false,
         UpdateRun::State::Finished, 1},
        {"LF only", "newversion=3.0.1.0\n" + file + "\n", false, UpdateRun::State::Failed, 0,
         UpdateRun::Failure::Refused, "no valid newversion",
         "As informações de atualização do servidor não indicam uma versão válida.",
         "La información de actualización del servidor no indica una versión válida."},
        {"nothing to do", "newversion=3.0.1.0\rsomething=else\r", false, UpdateRun::State::Failed,
         0, UpdateRun::Failure::Refused, "no file= and no program= line", nothing, nada},
        {"only a program no newer", "newversion=3.0.1.0\rprogram=3.0.0.0\r", false,
         UpdateRun::State::Failed, 0, UpdateRun::Failure::Refused,
         "no file= line, and program= 3.0.0.0 is not newer", nothing, nada},
        {"every file in place", "newversion=3.0.1.0\r" + file + "\r", true,
         UpdateRun::State::Finished, 0},
        {"past its size bound", large, false, UpdateRun::State::Failed, 0,
         UpdateRun::Failure::Unreachable, tooLarge,
         "As informações de atualização não puderam ser lidas do servidor. O servidor anunciou " +
             announced + " bytes, mais que o limite de " + cap + " bytes.",
         "La información de actualización no pudo leerse del servidor. El servidor anunció " +
             announced + " bytes, más que el límite de " + cap + " bytes."},
        {"a picture over its size limit", sized("{adaptadores}obd.png", "16777217"), false,
         UpdateRun::State::Failed, 0, UpdateRun::Failure::Refused,
         "adaptadores/obd.png: 16777217 bytes declared, more than the 16777216 allowed",
         line + "indica para o arquivo adaptadores/obd.png um tamanho de 16777217 bytes, mais que "
                "o limite de 16 MiB.",
         linea + "indica para el archivo adaptadores/obd.png un tamaño de 16777217 bytes, más "
                 "que el límite de 16 MiB."},
        {"a catalogue over its size limit", sized("{db}catalogo.db", "2147483649"), false,
         UpdateRun::State::Failed, 0, UpdateRun::Failure::Refused,
         "db/catalogo.db: 2147483649 bytes declared, more than the 2147483648 allowed",
         line + "indica para o arquivo db/catalogo.db um tamanho de 2147483649 bytes, mais que o "
                "limite de 2048 MiB.",
         linea + "indica para el archivo db/catalogo.db un tamaño de 2147483649 bytes, más que el "
                 "límite de 2048 MiB."},
        {"a size that is no number", sized("{adaptadores}obd.png", "12kB"), false,
         UpdateRun::State::Failed, 0, UpdateRun::Failure::Refused,
         "bad size for {adaptadores}obd.png",
         line + "indica um tamanho inválido para o arquivo adaptadores/obd.png.",
         linea + "indica un tamaño no válido para el archivo adaptadores/obd.png."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(places.recordFile);
        // Each case starts from the old catalogue, or from the new one when it is already in
        // place.
        Write(Target(QStringLiteral("db/catalogo.db")), c.inPlace ? newCatalogue : oldCatalogue);
        ServeControl(c.control);
        EXPECT_EQ(Run(), c.state);
        EXPECT_EQ(replaced, c.replaced);
        EXPECT_EQ(ReadAll(Target(QStringLiteral("db/catalogo.db"))),
                  c.state == UpdateRun::State::Finished ? newCatalogue : oldCatalogue);
        if (c.state == UpdateRun::State::Failed) {
            EXPECT_EQ(failure, c.failure);
        }
        // Only a finished run records the version, and a failed one leaves the removed record
        // absent.
        EXPECT_EQ(ReadUpdateRecord(places.recordFile),
                  c.state == UpdateRun::State::Finished ? 3000100 : 0);
        if (!c.why.isEmpty()) {
            const QByteArray logged = LastLine(ReadAll(places.logFile));
            EXPECT_TRUE(logged.endsWith(": " + c.why)) << logged.toStdString();
            ExpectCauseSaid(c.portuguese, c.spanish);
        }
    }
    // Both "nothing to do" refusals stay in the log, not only as its last line.
    const QByteArray log = ReadAll(places.logFile);
    EXPECT_TRUE(log.contains("failed: no file= and no program= line"));
    EXPECT_TRUE(log.contains("failed: no file= line, and program= 3.0.0.0 is not newer"));
}

// A file that trickles in ends at the window bound, long before its size at the lowest average
// rate would.
TEST_F(UpdateRunTest, ATricklingFileEndsItsDownload) {
    // The 4000 bytes trickle in, and the size and hash match them, so only a bound can end the
    // download.
    const QByteArray slow = newCatalogue.left(4000);
    server.Set(kFolder + QStringLiteral("catalogo.db"), HttpAnswer(200, slow).Trickle(5));
    ServeControl("newversion=3.0.1.0\r\n" + Line("{db}catalogo.db", slow, "catalogo.db"));
    // The base is pushed to 600000, so only the 300 ms window of 2000 bytes can end the download
    // within the test's wait.
    timeouts.downloadBaseMs = 600000;
    timeouts.downloadWindowMs = 300;
    timeouts.downloadWindowMinBytes = 2000;
    const auto before = Snapshot();
    EXPECT_EQ(Run(), UpdateRun::State::Failed);
    EXPECT_EQ(failure, UpdateRun::Failure::Download);
    EXPECT_TRUE(LastLine(ReadAll(places.logFile))
                    .endsWith("failed: db/catalogo.db: fewer than 2000 bytes in 300 ms"));
    auto after = Snapshot();
    after.remove(QStringLiteral("log/WUPDATE.LOG"));
    EXPECT_EQ(after, before);
}

// Each reason the update can fail for has a sentence of its own, in each of the three languages.
TEST(UpdateTexts, EveryReasonHasItsOwnSentence) {
    // Kinds run from 1 to kReasonKinds - 1. Within each language every sentence must be non-empty
    // and distinct, and languages 2 and 3 must differ from language 1.
    for (int language = 1; language <= 3; ++language) {
        QSet<QString> sentences;
        for (int kind = 1; kind < kReasonKinds; ++kind) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", kind " << kind);
            const QString text = ReasonText(static_cast<ReasonKind>(kind), language);
            EXPECT_FALSE(text.isEmpty());
            EXPECT_FALSE(sentences.contains(text)) << text.toStdString();
            sentences.insert(text);
            if (language > 1) {
                EXPECT_NE(text, ReasonText(static_cast<ReasonKind>(kind), 1));
            }
        }
    }
}

// A folder not made or a file not written for a common cause has a sentence in the user's
// language; any other cause shows the system's words. The log keeps them either way.
TEST(UpdateTexts, CommonSystemCausesHaveTheirOwnSentence) {
    // own marks the errors SystemFailure turns into a more specific kind with a full sentence.
    // EFBIG and EISDIR keep the asked kind, whose sentence holds %2 for the system's words.
    const struct {
        int error;
        bool own;
    } cases[] = {{ENOENT, true}, {ENOTDIR, true}, {EACCES, true}, {EPERM, true},  {EROFS, true},
                 {EIO, true},    {ENOSPC, true},  {EFBIG, false}, {EISDIR, false}};
    for (const ReasonKind kind : {ReasonKind::FolderNotMade, ReasonKind::NotWritten}) {
        for (const auto& c : cases) {
            const QString words = QString::fromStdString(std::generic_category().message(c.error));
            SCOPED_TRACE(testing::Message()
                         << static_cast<int>(kind) << ", " << words.toStdString());
            const FailureReason reason = SystemFailure(kind, c.error);
            EXPECT_EQ(reason.detail, words);
            EXPECT_EQ(reason.kind != kind, c.own);
            for (int language = 1; language <= 2; ++language) {
                // The specific sentence must start with the first two words of the general one, so
                // it still names a folder or a file.
                const QString text = ReasonText(reason.kind, language);
                // "A pasta", "O arquivo": the sentence speaks of what failed.
                EXPECT_TRUE(
                    text.startsWith(ReasonText(kind, language).section(QLatin1Char(' '), 0, 1)))
                    << text.toStdString();
                EXPECT_EQ(text.contains(QStringLiteral("%2")), !c.own) << text.toStdString();
                EXPECT_EQ(EnglishWordsShown(text, reason, {}).toStdString(), "");
            }
        }
    }
}

// Control characters, DEL, C1, bidirectional and separator characters, and lone surrogates become
// escapes, and backslash is doubled. Output is capped at 256 characters before the cut marker,
// which gives the input's length. 253 x's plus the 4-character ESC [ 2 J would pass 256 once ESC
// became 4 characters, so the cut comes before them and reports 257.
TEST(UpdateLog, ServerTextIsEscapedAndCut) {
    const struct {
        const char* name;
        QString text;
        QString logged;
    } cases[] = {
        {"plain", QStringLiteral("catalogo.db"), QStringLiteral("catalogo.db")},
        {"accents", QStringLiteral("atualização"), QStringLiteral("atualização")},
        {"backslash", QStringLiteral("a\\x1b"), QStringLiteral("a\\\\x1b")},
        {"NUL", QString::fromLatin1("a\0b", 3), QStringLiteral("a\\x00b")},
        {"clear screen", QStringLiteral("\x1b[2J"), QStringLiteral("\\x1b[2J")},
        {"window title", QStringLiteral("\x1b]0;t\x07"), QStringLiteral("\\x1b]0;t\\x07")},
        {"line ends and tab", QStringLiteral("a\r\nb\tc"), QStringLiteral("a\\x0d\\x0ab\\x09c")},
        {"DEL and C1", QStringLiteral("\x7f") + QChar(0x9b), QStringLiteral("\\x7f\\x9b")},
        {"right-to-left override", QStringLiteral("a\u202eb"), QStringLiteral("a\\u{202e}b")},
        {"line separator", QStringLiteral("a\u2028b"), QStringLiteral("a\\u{2028}b")},
        {"lone surrogate", QString(QChar(0xd800)), QStringLiteral("\\u{d800}")},
        {"a million characters", QString(1000000, QLatin1Char('x')),
         QString(256, QLatin1Char('x')) + QStringLiteral("\\[cut: 1000000 characters]")},
        {"an escape that would pass the bound",
         QString(253, QLatin1Char('x')) + QStringLiteral("\x1b[2J"),
         QString(253, QLatin1Char('x')) + QStringLiteral("\\[cut: 257 characters]")},
        {"exactly the bound", QString(256, QLatin1Char('x')), QString(256, QLatin1Char('x'))},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerTextForLog(c.text).toStdString(), c.logged.toStdString()) << c.name;
}

// Past its bound the log moves aside, in place of the older one, before the next line.
TEST(UpdateLog, ALogPastItsBoundMovesAside) {
    // Each line is longer than half the bound of 100, so two never fit together. Before the second
    // line the first moves to .1, and before the third the second replaces it there.
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("log/WUPDATE.LOG"));
    const QString older = log + QStringLiteral(".1");
    const QString line(40, QLatin1Char('a'));
    AppendUpdateLog(log, QStringLiteral("first ") + line, 100);
    AppendUpdateLog(log, QStringLiteral("second ") + line, 100);
    EXPECT_TRUE(ReadAll(older).contains("first"));
    EXPECT_FALSE(ReadAll(log).contains("first"));
    AppendUpdateLog(log, QStringLiteral("third ") + line, 100);
    EXPECT_FALSE(ReadAll(older).contains("first"));
    EXPECT_TRUE(ReadAll(older).contains("second"));
    EXPECT_TRUE(ReadAll(log).contains("third"));
    EXPECT_FALSE(ReadAll(log).contains("second"));

    // By default the bound is 1 MiB.
    QFile::remove(older);
    // 512 KiB plus one line stays under 1 MiB, so nothing moves.
    Write(log, QByteArray(512 * 1024, 'x'));
    AppendUpdateLog(log, QStringLiteral("kept"));
    EXPECT_FALSE(QFile::exists(older));
    // 10 bytes under 1 MiB: the next line would cross it, so the whole file moves to .1 unchanged
    // and the line starts a new log.
    Write(log, QByteArray(1024 * 1024 - 10, 'x'));
    AppendUpdateLog(log, QStringLiteral("moved"));
    EXPECT_EQ(ReadAll(older).size(), 1024 * 1024 - 10);
    EXPECT_TRUE(LastLine(ReadAll(log)).endsWith(" moved"));
}

// Removes .part files and the SQLite -wal and -shm files beside them, in both folders, and keeps
// the real file.
TEST(UpdateParts, StalePartsAreRemovedAtStart) {
    QTemporaryDir root;
    Write(root.filePath(QStringLiteral("db/catalogo.db.part")), "x");
    Write(root.filePath(QStringLiteral("db/catalogo.db.part-wal")), "x");
    Write(root.filePath(QStringLiteral("db/catalogo.db.part-shm")), "x");
    Write(root.filePath(QStringLiteral("adaptadores/obd.png.part")), "x");
    Write(root.filePath(QStringLiteral("adaptadores/obd.png")), "x");
    RemoveStaleParts(root.path());
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("db/catalogo.db.part"))));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("db/catalogo.db.part-wal"))));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("db/catalogo.db.part-shm"))));
    EXPECT_FALSE(QFile::exists(root.filePath(QStringLiteral("adaptadores/obd.png.part"))));
    EXPECT_TRUE(QFile::exists(root.filePath(QStringLiteral("adaptadores/obd.png"))));
}

} // namespace
