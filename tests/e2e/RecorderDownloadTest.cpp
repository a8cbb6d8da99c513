// Bringing a recording home from the simulated scanner: what is stored, what is deleted, and
// that no failure loses the recording or leaves half a file.

#include "RecorderTestSupport.h"
#include "data/MessageDlg.h"
#include "recorder/io/RecorderTexts.h"
#include "recorder/io/RecordingDownload.h"

#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/resource.h>

namespace {

using namespace rectest;

// The recording's name on the scanner. The configuration below is the 51-byte record.
const char* const kLog = "LOGFILE.LOG";
const char* const kCfg = "DIAGFILE.LOG";

// A missing file reads as "<missing>", so it never compares equal to expected contents, including
// empty ones.
QByteArray Read(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Regular files of this process may not grow past `bytes` while it lives: writes beyond fail as
// they would on a full disk.
class FileSizeLimit {
public:
    // Ignoring SIGXFSZ makes a write past the soft limit fail with EFBIG instead of ending the
    // process. Only the soft limit is lowered, and the old limit and handler are saved for the
    // destructor.
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &FOld);
        FOldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = FOld;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The limit is restored before the handler, so no write runs under the low limit while SIGXFSZ
    // would again end the process.
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &FOld);
        std::signal(SIGXFSZ, FOldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit FOld{};
    void (*FOldHandler)(int) = nullptr;
};

// Copies scanner bytes into a QByteArray so they compare directly with what Read returns.
QByteArray Q(const Bytes& b) {
    return QByteArray(reinterpret_cast<const char*>(b.data()), static_cast<qsizetype>(b.size()));
}

class RecorderDownloadTest : public ScannerFixture {
protected:
    // The clock is pinned, so every stored name ends in the same time suffix that the expected
    // names carry.
    DownloadResult Download() {
        RecordingDownload d(serial, frame, progress, dir.path(), ShortTimeouts());
        d.Now = [] { return QDateTime(QDate(2017, 3, 2), QTime(14, 5, 9)); };
        return d.LeVLM();
    }
    // Queues the answer to the plate prompt: res 1 with the typed text, and 2 where a case means
    // the prompt was cancelled.
    void Plate(const char* text, int res = 1) {
        presenter.dataEntries.push_back({res, QString::fromLatin1(text)});
    }

    ScriptedProgress progress;
    const Bytes log = Pattern(3000, 0x11);
    const Bytes cfg = Pattern(51, 0x42);
};

// The configuration alone prompts IDS_44, and Yes deletes it and adds IDS_49. With no recording,
// nothing is asked for entry and nothing is written.
TEST_F(RecorderDownloadTest, OnlyWhatTheScannerHoldsIsAskedAbout) {
    struct Case {
        const char* name;
        bool holdConfig;
        int button; // answer to the lone-configuration question
        DownloadOutcome outcome;
        bool configLeft;
        std::size_t messages;
    };
    const Case cases[] = {
        {"neither file", false, 0, DownloadOutcome::NothingOnScanner, false, 0},
        {"configuration kept with No", true, 2, DownloadOutcome::ConfigKept, true, 1},
        {"configuration kept when closed", true, 0, DownloadOutcome::ConfigKept, true, 1},
        {"configuration deleted with Yes", true, 1, DownloadOutcome::ConfigDeleted, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts its own scanner and closes the line and stops it at the end, so held
        // files do not carry over.
        StartScanner();
        if (c.holdConfig)
            Hold(kCfg, cfg);
        presenter.messages.clear();
        presenter.buttons = {c.button};
        const DownloadResult r = Download();
        EXPECT_EQ(r.outcome, c.outcome);
        EXPECT_EQ(ScannerHas(kCfg), c.configLeft);
        ASSERT_EQ(presenter.messages.size(), c.messages);
        if (c.messages > 0) {
            EXPECT_EQ(presenter.messages[0].Msg, RecorderText("IDS_44"));
        }
        if (c.messages > 1) {
            EXPECT_EQ(presenter.messages[1].Msg, RecorderText("IDS_49"));
        }
        EXPECT_TRUE(presenter.dataRequests.empty());
        EXPECT_TRUE(Folder().isEmpty());
        serial.Close();
        scanner->Stop();
    }
}

TEST_F(RecorderDownloadTest, StoresExactCopiesUnderPlateAndTimeThenDeletes) {
    struct Case {
        const char* name;
        int res;
        const char* typed;
        const char* stored;
    };
    // Stored names are the plate, an underscore and the time. A cancelled prompt or a plate with
    // path separators in it leaves the plate part empty.
    const Case cases[] = {
        {"plate typed", 1, "ABC1234", "ABC1234_20170302140509"},
        {"plate prompt cancelled", 2, "", "_20170302140509"},
        {"plate with a path in it", 1, "../A/B", "_20170302140509"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScanner();
        Hold(kLog, log);
        Hold(kCfg, cfg);
        Plate(c.typed, c.res);
        presenter.messages.clear();
        const DownloadResult r = Download();
        ASSERT_EQ(r.outcome, DownloadOutcome::Stored);
        EXPECT_EQ(r.name, QString::fromLatin1(c.stored));
        EXPECT_EQ(Read(Path(r.name + ".VLM")), Q(log));
        EXPECT_EQ(Read(Path(r.name + ".CFG")), Q(cfg));
        EXPECT_TRUE(r.scannerFilesDeleted);
        EXPECT_FALSE(ScannerHas(kLog));
        EXPECT_FALSE(ScannerHas(kCfg));
        ASSERT_EQ(presenter.dataRequests.size(), 1u);
        EXPECT_EQ(presenter.dataRequests[0].TamanhoDados, 7);
        EXPECT_EQ(presenter.dataRequests[0].TipoEntradaDados, 2);
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].Msg,
                  RecorderText("IDS_75") + r.name + RecorderText("IDS_76"));
        // The deletes come only after the reads.
        const std::vector<int> requests = Requests();
        // 0xB2 asks about each file's presence, 0xB1 reads each file and 0xBD deletes each, in
        // that order.
        EXPECT_EQ(requests, (std::vector<int>{0xB2, 0xB2, 0xB1, 0xB1, 0xBD, 0xBD}));
        // Clicks wait while no progress window blocks them.
        EXPECT_EQ(progress.flagsWhileHidden, 0);
        // Removes the copies so the next case's name does not collide and gain a suffix.
        for (const QString& f : Folder())
            QFile::remove(Path(f));
        presenter.dataRequests.clear();
        serial.Close();
        scanner->Stop();
    }
}

// The closing message names the recording with blanks around its name in every language, and
// says when it was stored without its configuration.
TEST_F(RecorderDownloadTest, ClosingMessageNamesTheRecordingAndWhatWasStored) {
    struct Case {
        int language;
        bool withConfig;
        const char* message;
        int icon;
    };
    // Languages 1, 2 and 3 give the Portuguese, Spanish and English texts. A recording without its
    // configuration is told with a warning icon instead of information.
    const Case cases[] = {
        {1, true,
         "Arquivo VLM XYZ9876_20170302140509 baixado. Clique em Graficos VLM para visualização !",
         mtInformation},
        {2, true,
         "VLM archivo XYZ9876_20170302140509 descargado. Haga clic en Gráficos VLM para ver!",
         mtInformation},
        {3, true, "VLM File XYZ9876_20170302140509 downloaded. Click Graphics VLM for viewing!",
         mtInformation},
        {1, false,
         "Arquivo VLM XYZ9876_20170302140509 salvo sem a sua programação: o equipamento não a "
         "tinha.",
         mtWarning},
        {3, false,
         "VLM File XYZ9876_20170302140509 stored without its configuration: the scanner held none.",
         mtWarning},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.language) + (c.withConfig ? " with" : " without"));
        lang->siLangDispatcher.SetActiveLanguage(c.language);
        StartScanner();
        Hold(kLog, log);
        if (c.withConfig)
            Hold(kCfg, cfg);
        Plate("XYZ9876");
        presenter.messages.clear();
        const DownloadResult r = Download();
        ASSERT_EQ(r.outcome, DownloadOutcome::Stored);
        EXPECT_EQ(Folder().size(), c.withConfig ? 2 : 1);
        // The configuration is read only when the scanner holds one.
        EXPECT_EQ(FileRequests(0xB1, kCfg), c.withConfig ? 1u : 0u);
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].Msg, QString::fromUtf8(c.message));
        EXPECT_EQ(presenter.messages[0].DlgType, c.icon);
        EXPECT_FALSE(ScannerHas(kLog));
        for (const QString& f : Folder())
            QFile::remove(Path(f));
        serial.Close();
        scanner->Stop();
    }
}

TEST_F(RecorderDownloadTest, EmptyRecordingIsStoredEmpty) {
    StartScanner();
    // An empty recording still gives a file. Progress maxima are 0 and 51, one per file in the
    // order they are read.
    Hold(kLog, {});
    Hold(kCfg, cfg);
    Plate("ABC1234");
    const DownloadResult r = Download();
    ASSERT_EQ(r.outcome, DownloadOutcome::Stored);
    EXPECT_EQ(Read(r.vlmPath), QByteArray());
    EXPECT_EQ(Read(r.cfgPath), Q(cfg));
    EXPECT_EQ(progress.maxima, (std::vector<qint64>{0, 51}));
}

TEST_F(RecorderDownloadTest, ExistingRecordingIsNeverOverwritten) {
    StartScanner();
    Hold(kLog, log);
    Hold(kCfg, cfg);
    // Files already under the name the download would choose make it add _2, and the old files
    // stay as they were.
    for (const char* ext : {".VLM", ".CFG"}) {
        QFile old(Path(QStringLiteral("ABC1234_20170302140509") + ext));
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }
    Plate("ABC1234");
    const DownloadResult r = Download();
    ASSERT_EQ(r.outcome, DownloadOutcome::Stored);
    EXPECT_EQ(r.name, QStringLiteral("ABC1234_20170302140509_2"));
    EXPECT_EQ(Read(Path("ABC1234_20170302140509.VLM")), QByteArray("old"));
    EXPECT_EQ(Read(Path("ABC1234_20170302140509.CFG")), QByteArray("old"));
    EXPECT_EQ(Read(r.vlmPath), Q(log));
}

// The recordings folder is made when missing; one that cannot be made stops the download before
// anything is read from the scanner.
TEST_F(RecorderDownloadTest, RecordingsFolderMissingOrUnusable) {
    // A plain file with this name makes any folder below it impossible to create.
    QFile blocker(Path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    struct Case {
        const char* name;
        QString folder;
        DownloadOutcome outcome;
    };
    const Case cases[] = {
        {"missing", Path(QStringLiteral("VLM")), DownloadOutcome::Stored},
        {"below a file", Path(QStringLiteral("not-a-folder/VLM")), DownloadOutcome::Failed},
        {"no data root", QString(), DownloadOutcome::Failed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScanner();
        Hold(kLog, log);
        Hold(kCfg, cfg);
        Plate("ABC1234");
        RecordingDownload d(serial, frame, progress, c.folder, ShortTimeouts());
        const DownloadResult r = d.LeVLM();
        EXPECT_EQ(r.outcome, c.outcome);
        // A stored recording was read once and then deleted from the scanner. A failed one was
        // never read.
        const bool stored = c.outcome == DownloadOutcome::Stored;
        EXPECT_EQ(ScannerHas(kLog), !stored);
        EXPECT_EQ(FileRequests(0xB1, kLog), stored ? 1u : 0u);
        if (stored) {
            EXPECT_EQ(Read(r.vlmPath), Q(log));
        }
        serial.Close();
        scanner->Stop();
    }
}

// Every way a transfer can break leaves the scanner's files and nothing on disk.
TEST_F(RecorderDownloadTest, BrokenTransferKeepsTheScannerFilesAndStoresNothing) {
    using TF = sim::TransferFault;
    using FR = sim::FaultRule;
    // An answer with a good checksum that ends before its fields.
    struct ShortAnswer {
        std::uint8_t cmd;
        int nth;
        Bytes payload;
    };
    struct Case {
        const char* name;
        std::optional<TF> transfer;
        std::optional<FR> rule;
        qint64 cancelAt;
        std::optional<ShortAnswer> cut = std::nullopt;
    };
    // The FaultRule's third field picks which 0xB1 answer is hit, 0 for the recording's and 1 for
    // the configuration's, as the case names pair them.
    const Case cases[] = {
        {"recording stalls", TF{kLog, 1500, TF::Action::Stall}, std::nullopt, -1},
        {"configuration stalls", TF{kCfg, 20, TF::Action::Stall}, std::nullopt, -1},
        {"hang-up in the recording", TF{kLog, 1500, TF::Action::HangUp}, std::nullopt, -1},
        {"hang-up in the configuration", TF{kCfg, 20, TF::Action::HangUp}, std::nullopt, -1},
        {"recording's size answer corrupted", std::nullopt,
         FR{0xB1, FR::Action::BadChecksum, 0, 1, 0}, -1},
        {"configuration's size answer corrupted", std::nullopt,
         FR{0xB1, FR::Action::BadChecksum, 1, 1, 0}, -1},
        {"configuration's size answer cut short", std::nullopt,
         FR{0xB1, FR::Action::HalfFrame, 1, 1, 0}, -1},
        {"cancelled by the user", std::nullopt, std::nullopt, 1000},
        {"recording's size answer without its size", std::nullopt, std::nullopt, -1,
         ShortAnswer{0xB1, 0, {0x00}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario scenario;
        // Paced, so the user's Cancel comes while bytes are still arriving.
        scenario.paced = c.cancelAt >= 0;
        StartScanner(scenario);
        Hold(kLog, log);
        Hold(kCfg, cfg);
        if (c.transfer)
            scanner->AddTransferFault(*c.transfer);
        if (c.rule)
            scanner->AddFaultRule(*c.rule);
        // Held in an optional inside the loop, so the replacement lives only for this case.
        std::optional<AnswerInstead> cut;
        if (c.cut)
            cut.emplace(*scanner, c.cut->cmd, c.cut->nth, c.cut->payload);
        progress.cancelAt = c.cancelAt;
        presenter.dataEntries.clear();
        Plate("ABC1234");
        presenter.messages.clear();
        // Yes to any question, such as deleting a configuration that looks alone.
        presenter.buttons = {1, 1};
        const DownloadResult r = Download();
        EXPECT_EQ(r.outcome, DownloadOutcome::Failed);
        EXPECT_FALSE(r.scannerFilesDeleted);
        EXPECT_TRUE(ScannerHas(kLog));
        EXPECT_TRUE(ScannerHas(kCfg));
        // No delete request reaches the scanner for either file.
        EXPECT_EQ(FileRequests(0xBD, kLog) + FileRequests(0xBD, kCfg), 0u);
        EXPECT_EQ(Folder(), QStringList());
        ASSERT_FALSE(presenter.messages.empty());
        EXPECT_TRUE(presenter.messages.back().Msg.startsWith(RecorderText("REC_DOWNLOAD_FAILED")));
        // Every progress window that was started was also finished, even on failure.
        EXPECT_EQ(progress.starts, progress.finishes);
        StopLineSettle();
        serial.Close();
        scanner->Stop();
    }
}

// Without an answer about the scanner's files nothing is known about a recording: the message
// says the files could not be checked, and nothing is read or deleted.
TEST_F(RecorderDownloadTest, UnansweredPresenceSaysTheFilesCouldNotBeChecked) {
    using FR = sim::FaultRule;
    struct Case {
        const char* name;
        std::optional<FR> rule;
        bool cut; // the recording's presence answer without its CRC
    };
    const Case cases[] = {
        {"recording's presence unanswered", FR{0xB2, FR::Action::Silence, 0, 1, 0}, false},
        {"configuration's presence unanswered", FR{0xB2, FR::Action::Silence, 1, 1, 0}, false},
        {"recording's presence answer without its CRC", std::nullopt, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScanner();
        Hold(kLog, log);
        Hold(kCfg, cfg);
        if (c.rule)
            scanner->AddFaultRule(*c.rule);
        std::optional<AnswerInstead> cut;
        if (c.cut)
            cut.emplace(*scanner, 0xB2, 0, Bytes{0x00, 0x00, 0x00});
        presenter.messages.clear();
        const DownloadResult r = Download();
        EXPECT_EQ(r.outcome, DownloadOutcome::Failed);
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].Msg,
                  RecorderText("REC_FILES_UNCHECKED") + RecorderText("REC_NO_ANSWER"));
        EXPECT_TRUE(presenter.dataRequests.empty());
        // Neither a read nor a delete of the recording was asked for.
        EXPECT_EQ(FileRequests(0xB1, kLog) + FileRequests(0xBD, kLog), 0u);
        EXPECT_TRUE(ScannerHas(kLog));
        EXPECT_TRUE(ScannerHas(kCfg));
        serial.Close();
        scanner->Stop();
    }
}

// A disk that refuses the copy (here a file size limit, as a full disk would) is named as the
// cause; the scanner keeps its files and no partial copy is left.
TEST_F(RecorderDownloadTest, WriteErrorNamesItsCause) {
    struct Case {
        const char* name;
        std::size_t size;
        QString cause;
    };
    // The larger file fails while its chunks are written; the smaller one is cut short when it
    // is committed, which the file device does not report.
    const Case cases[] = {
        {"while writing", 40000, QString::fromLocal8Bit(std::strerror(EFBIG))},
        {"when committing", 3000,
         RecorderText("REC_SHORT_COPY").arg("ABC1234_20170302140509.VLM").arg(1000).arg(3000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartScanner();
        Hold(kLog, Pattern(c.size, 0x23));
        Hold(kCfg, cfg);
        Plate("ABC1234");
        presenter.messages.clear();
        DownloadResult r;
        {
            const FileSizeLimit limit(1000);
            r = Download();
        }
        EXPECT_EQ(r.outcome, DownloadOutcome::Failed);
        EXPECT_TRUE(ScannerHas(kLog));
        EXPECT_TRUE(ScannerHas(kCfg));
        EXPECT_EQ(Folder(), QStringList());
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(r.reason, RecorderText("REC_WRITE_ERROR") + c.cause) << r.reason.toStdString();
        EXPECT_TRUE(presenter.messages[0].Msg.contains(r.reason))
            << presenter.messages[0].Msg.toStdString();
        StopLineSettle();
        serial.Close();
        scanner->Stop();
    }
}

// A second download asked for while one runs (from a dialog's event loop) does nothing.
TEST_F(RecorderDownloadTest, OnlyOneDownloadRunsAtATime) {
    StartScanner();
    Hold(kLog, log);
    Hold(kCfg, cfg);
    // The hook runs while the outer download is at the plate prompt, so the inner call starts
    // during the first download.
    PromptHook reentrant;
    reentrant.dataEntries.push_back({1, "ABC1234"});
    std::optional<DownloadResult> inner;
    reentrant.hook = [&] { inner = Download(); };
    const DownloadResult r = Download();
    EXPECT_EQ(r.outcome, DownloadOutcome::Stored);
    ASSERT_TRUE(inner.has_value());
    EXPECT_EQ(inner->outcome, DownloadOutcome::Busy);
    // The running flag is cleared once the outer download returns.
    EXPECT_FALSE(RecordingDownload::Running());
}

} // namespace

namespace {

// Every message key the recorder and the scanner detection show has a text in each language.
TEST(RecorderTextsTest, EveryKeyShownHasATextInEachLanguage) {
    // Scans the source files themselves, so any key added to the shown code is checked without
    // listing it here.
    const QString root = QStringLiteral(RECORDER_SOURCE_ROOT);
    TLang lang;
    // Points the global Lang at this local TLang, and resets it to null at the end because lang
    // goes out of scope.
    Lang = &lang;
    // Matches RecorderText("KEY") or T("KEY") with an upper-case key holding an underscore, so
    // T("REC_NO_ANSWER") captures REC_NO_ANSWER.
    const QRegularExpression key(QStringLiteral("(?:RecorderText|T)\\(\"([A-Z]+_[A-Z0-9_]+)\"\\)"));
    int keys = 0;
    for (const char* folder : {"recorder/io", "shell/scanner"}) {
        QDirIterator it(root + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp")},
                        QDir::Files);
        while (it.hasNext()) {
            QFile file(it.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QString source = QString::fromUtf8(file.readAll());
            for (auto m = key.globalMatch(source); m.hasNext();) {
                const QString k = m.next().captured(1);
                ++keys;
                for (int language : {1, 2, 3}) {
                    lang.siLangDispatcher.SetActiveLanguage(language);
                    EXPECT_FALSE(RecorderText(k).isEmpty())
                        << file.fileName().toStdString() << ": " << k.toStdString() << " in "
                        << language;
                }
            }
        }
    }
    // Without this, a wrong root or pattern that matched nothing would let the test pass with no
    // checks.
    EXPECT_GT(keys, 20);
    Lang = nullptr;
}

} // namespace
