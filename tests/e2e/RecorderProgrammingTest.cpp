// Programming the recorder on the simulated scanner: the refusals, the questions and the year,
// the file written, and success reported only when the scanner confirmed it.

#include "recorder/io/RecorderProgramming.h"
#include "RecorderTestSupport.h"
#include "data/MessageDlg.h"
#include "data/TDiagFLX.h"
#include "link/ScannerHold.h"
#include "recorder/io/LineSettle.h"
#include "recorder/io/RecorderActions.h"
#include "recorder/io/RecorderTexts.h"
#include "recorder/io/RecordingDownload.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

using namespace rectest;

// The recording log, whose presence on the scanner stops a run at the old-recording check, and the
// configuration file that a run writes. Hold and Stored keep both in the scanner's folder 0.
const char* const kLog = "LOGFILE.LOG";
const char* const kCfg = "DIAGFILE.LOG";

// Adds an SQLite catalogue of a system's extra questions on top of the scanner fixture. Each test
// connects, adds questions if it needs them, scripts the presenter's answers and then calls
// Program.
class RecorderProgrammingTest : public ScannerFixture {
public:
    void SetUp() override {
        ScannerFixture::SetUp();
        // A named connection, so TearDown removes exactly this one. The tables start empty, so
        // system 310 in Selection asks no question, and the only message in the first test is the
        // success.
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("questions"));
        db.setDatabaseName(Path(QStringLiteral("catalogue.db")));
        ASSERT_TRUE(db.open());
        // The tables hold question codes per model and system, their titles per language, and each
        // option's caption with its result code. AddQuestion writes into all three.
        for (const char* sql : {
                 "create table informacao_solicitada (codigo_modelo integer, codigo_sistema "
                 "integer, codigo_info integer)",
                 "create table traducao_info_solicitada (codigo_info integer, codigo_idioma "
                 "integer, titulo_info text)",
                 "create table opcoes_sistema_selecionado (codigo_info integer, codigo_idioma "
                 "integer, titulo_opcao text, codigo_resultado_opcao integer)",
             })
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(sql)));
    }
    // The handle is closed and reset before removeDatabase, because Qt warns when a connection
    // that is still referenced is removed.
    void TearDown() override {
        db.close();
        db = {};
        QSqlDatabase::removeDatabase(QStringLiteral("questions"));
        ScannerFixture::TearDown();
    }

    // Adds one question for the model and system, with its title in language 1 and a fixed text in
    // language 3, and each option in language 1 with its result code. The question the tests see
    // on screen is the language-1 title.
    void AddQuestion(int model, int system, int code, const char* title,
                     std::vector<std::pair<const char*, int>> options) {
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("insert into informacao_solicitada values (%1, %2, %3)")
                               .arg(model)
                               .arg(system)
                               .arg(code)));
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into traducao_info_solicitada values (%1, 1, '%2')")
                       .arg(code)
                       .arg(QString::fromLatin1(title))));
        ASSERT_TRUE(
            q.exec(QStringLiteral("insert into traducao_info_solicitada values (%1, 3, 'english')")
                       .arg(code)));
        for (const auto& [caption, result] : options)
            ASSERT_TRUE(q.exec(QStringLiteral("insert into opcoes_sistema_selecionado values "
                                              "(%1, 1, '%2', %3)")
                                   .arg(code)
                                   .arg(QString::fromLatin1(caption))
                                   .arg(result)));
    }

    // Each call builds a new simulator whose identity carries the firmware. 0x0310 is above the
    // limit: 0x0208 is accepted and 0x0207 refused.
    void Connect(std::uint16_t firmware = 0x0310) {
        sim::Scenario scenario;
        scenario.identity.firmware = firmware;
        StartScanner(scenario);
    }

    // Each call makes a new RecorderProgramming over the fixture's port, frame and catalogue. The
    // download offer only counts, so a test can see whether the user's choice led to it.
    ProgrammingOutcome Program(const ProgrammingSelection& s) {
        RecorderProgramming p(serial, frame, db, ShortTimeouts());
        p.OfferDownload = [this] { ++downloadsOffered; };
        return p.diagClick(s);
    }

    // Model 700 matches the rows that AddQuestion writes in the tests. In the file checked by the
    // first test, codigoModeloDiag appears as 12 34, the last five of progMultiplex's six hex
    // bytes appear as 1B 2C 3D 4E 5F, and the ticked 12, 13 and 5 appear as the words 00 0C, 00 0D
    // and 00 05.
    static ProgrammingSelection Selection(int system = 310) {
        ProgrammingSelection s;
        s.id_sistema = system;
        s.id_modelo = 700;
        s.codigoModeloDiag = 0x1234;
        s.progMultiplex = QStringLiteral("0A1B2C3D4E5F");
        s.ticked = {12, 13, 5};
        return s;
    }

    // Empty when the scanner has no configuration file, so the size checks fail instead of reading
    // an empty optional.
    Bytes Stored() const { return scanner->File(0, kCfg).value_or(Bytes{}); }

    QSqlDatabase db;
    // Counts OfferDownload calls across Program calls; a test that loops resets it itself.
    int downloadsOffered = 0;
};

// Success is reported only after the confirming second 0xB2. The file is 51 bytes; its first 15
// bytes and its last two are compared, and one message without a caption reports the success.
TEST_F(RecorderProgrammingTest, WritesTheConfigurationAndReportsOnlyConfirmedSuccess) {
    Connect();
    ASSERT_EQ(Program(Selection()), ProgrammingOutcome::Programmed);
    const Bytes expected = {0x01, 0x36, 0x12, 0x34, 0x1B, 0x2C, 0x3D, 0x4E,
                            0x5F, 0x00, 0x0C, 0x00, 0x0D, 0x00, 0x05};
    const Bytes stored = Stored();
    ASSERT_EQ(stored.size(), 51u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), stored.begin()));
    EXPECT_EQ(stored[49], 0x02);
    EXPECT_EQ(stored[50], 0xBC);
    // The old-recording check, the write, and the confirmation.
    EXPECT_EQ(Requests(), (std::vector<int>{0x72, 0xB2, 0xB0, 0xB2}));
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].Caption, QString());
    EXPECT_EQ(presenter.messages[0].Msg, RecorderText("IDS_249"));
}

// Before the configuration is written a missing answer is the scanner not answering; after it,
// the scanner not confirming the configuration.
TEST_F(RecorderProgrammingTest, MissingAnswerIsAnError) {
    using FR = sim::FaultRule;
    struct Case {
        const char* name;
        FR rule;
        const char* message;
    };
    const char* const noAnswer = "REC_PROGRAM_NO_ANSWER";
    const char* const notConfirmed = "REC_PROGRAM_FAILED";
    // A rule's third field picks which request of that command loses its answer, counting from 0.
    // So 0xB0 at 1 is the answer after the data, and 0xB2 at 1 is the confirmation that follows
    // the old-recording check. Silences before the file request report no answer; silences from
    // the file request on report that the configuration was not confirmed.
    const Case cases[] = {
        {"no identity answer", FR{0x72, FR::Action::Silence, 0, 1, 0}, noAnswer},
        {"no answer to the old-recording check", FR{0xB2, FR::Action::Silence, 0, 1, 0}, noAnswer},
        {"no answer to the file request", FR{0xB0, FR::Action::Silence, 0, 1, 0}, notConfirmed},
        {"no answer after the data", FR{0xB0, FR::Action::Silence, 1, 1, 0}, notConfirmed},
        {"no confirmation", FR{0xB2, FR::Action::Silence, 1, 1, 0}, notConfirmed},
        {"corrupted answer to the file request", FR{0xB0, FR::Action::BadChecksum, 0, 1, 0},
         notConfirmed},
    };
    // Each case starts a new simulator, so the previous case's rule cannot reach it. The port is
    // closed and the simulator stopped before the next Connect.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Connect();
        scanner->AddFaultRule(c.rule);
        // Cleared so that the single message counted belongs to this case.
        presenter.messages.clear();
        EXPECT_EQ(Program(Selection()), ProgrammingOutcome::Failed);
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].Msg, RecorderText(c.message));
        serial.Close();
        scanner->Stop();
    }
}

// An answer that comes after its time-out is no answer to the next run's request: the next run
// goes through.
TEST_F(RecorderProgrammingTest, LateAnswerDoesNotSpoilTheNextRun) {
    using FR = sim::FaultRule;
    struct Case {
        const char* name;
        int request;
    };
    for (const Case c : {Case{"late identity", 0x72}, Case{"late old-recording check", 0xB2}}) {
        SCOPED_TRACE(c.name);
        Connect();
        // Delay holds the answer for 2500 ms, past the 1500 ms AnswerMs of ShortTimeouts. The
        // first run therefore fails, and the answer arrives after it.
        scanner->AddFaultRule(FR{c.request, FR::Action::Delay, 0, 1, 2500});
        EXPECT_EQ(Program(Selection()), ProgrammingOutcome::Failed);
        // Waits until the late answer lies unread in the port, so the second run starts with it in
        // front of its own answer. Without the wait, the second run could pass only because the
        // stale bytes had not come yet.
        ASSERT_TRUE(SpinUntil([this] { return serial.BytesIn() > 0; }));
        EXPECT_EQ(Program(Selection()), ProgrammingOutcome::Programmed);
        EXPECT_EQ(Stored().size(), 51u);
        serial.Close();
        scanner->Stop();
    }
}

// With a recording held, the run asks the user. Button 1 takes the download offer and button 2
// declines it. Either way the outcome is RecordingPending, the old configuration stays, and only
// the identity request and the old-recording check go out.
TEST_F(RecorderProgrammingTest, RecordingStillOnTheScannerRefusesProgramming) {
    struct Case {
        int button;
        int offered;
    };
    for (const Case c : {Case{1, 1}, Case{2, 0}}) {
        Connect();
        const Bytes oldConfig(51, 0x77);
        Hold(kLog, Bytes(100, 0x35));
        Hold(kCfg, oldConfig);
        downloadsOffered = 0;
        presenter.buttons = {c.button};
        EXPECT_EQ(Program(Selection()), ProgrammingOutcome::RecordingPending);
        EXPECT_EQ(downloadsOffered, c.offered);
        EXPECT_EQ(Stored(), oldConfig);
        EXPECT_EQ(Requests(), (std::vector<int>{0x72, 0xB2}));
        serial.Close();
        scanner->Stop();
    }
}

// Each refusal ends the run before anything is written, and the request list shows how far it got.
// A closed port or a bad selection sends nothing; firmware below the limit sends only the identity
// request. Each case gives one message with its own icon.
TEST_F(RecorderProgrammingTest, RefusalsSendNothing) {
    struct Case {
        const char* name;
        std::function<void(RecorderProgrammingTest&)> setup;
        std::function<void(ProgrammingSelection&)> change;
        const char* message;
        int icon;
        std::vector<int> requests;
    };
    const auto connected = [](RecorderProgrammingTest& t) { t.Connect(); };
    const auto none = [](ProgrammingSelection&) {};
    // The short programming string has ten hex digits instead of twelve; the other bad string
    // contains the non-hex X.
    const Case cases[] = {
        {"port closed",
         [](RecorderProgrammingTest& t) {
             // The simulator runs but the port is closed, so nothing can be sent.
             t.StartScanner();
             t.serial.Close();
         },
         none,
         "IDS_220",
         mtInformation,
         {}},
        {"firmware 0x0207",
         [](RecorderProgrammingTest& t) { t.Connect(0x0207); },
         none,
         "IDS_223",
         mtInformation,
         {0x72}},
        {"nothing ticked",
         connected,
         [](ProgrammingSelection& s) { s.ticked.clear(); },
         "IDS_226",
         mtWarning,
         {}},
        {"short programming string",
         connected,
         [](ProgrammingSelection& s) { s.progMultiplex = QStringLiteral("0A1B2C3D4E"); },
         "REC_BAD_PROGRAMMING",
         mtError,
         {}},
        {"programming string not hex",
         connected,
         [](ProgrammingSelection& s) { s.progMultiplex = QStringLiteral("0A1B2C3D4EXF"); },
         "REC_BAD_PROGRAMMING",
         mtError,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.setup(*this);
        ProgrammingSelection s = Selection();
        c.change(s);
        presenter.messages.clear();
        EXPECT_EQ(Program(s), ProgrammingOutcome::Refused);
        ASSERT_EQ(presenter.messages.size(), 1u);
        EXPECT_EQ(presenter.messages[0].Msg, RecorderText(c.message));
        EXPECT_EQ(presenter.messages[0].DlgType, c.icon);
        EXPECT_EQ(Requests(), c.requests);
        // Each case starts a new simulator with no configuration file, so this checks that no
        // refused run created one.
        EXPECT_FALSE(ScannerHas(kCfg));
        serial.Close();
        scanner->Stop();
    }
}

// 0x0208 is the lowest firmware accepted; 0x0207 is refused in RefusalsSendNothing.
TEST_F(RecorderProgrammingTest, FirmwareAtTheLimitIsAccepted) {
    Connect(0x0208);
    EXPECT_EQ(Program(Selection()), ProgrammingOutcome::Programmed);
}

// Model 700 with system 525 matches both questions added, so the run asks the year and then each
// question in turn.
TEST_F(RecorderProgrammingTest, YearAndQuestionsFillTheAnswerSlots) {
    AddQuestion(700, 525, 1, "Motor a diesel", {{"Sim", 0x101}, {"Nao", 2}});
    AddQuestion(700, 525, 2, "Cambio automatico", {{"Sim", 9}}); // one option only
    Connect();
    // The year prompt is confirmed with button 1 and 2017. The two buttons then answer the first
    // question with Sim and the second with its second button, which is empty.
    presenter.dataEntries.push_back({1, QStringLiteral("2017")});
    presenter.buttons = {1, 2};
    ASSERT_EQ(Program(Selection(525)), ProgrammingOutcome::Programmed);
    const Bytes stored = Stored();
    ASSERT_EQ(stored.size(), 51u);
    // Bytes 25 to 48 are 24 answer bytes, three per answer. The year comes first as 43 07 E1,
    // where 07 E1 is 2017. The two questions follow as 01 00 01 and 02 00 00; the second ends in
    // 00 00 for its empty button. The 15 bytes left stay 0xFF.
    const Bytes slots(stored.begin() + 25, stored.begin() + 49);
    EXPECT_EQ(slots,
              (Bytes{0x43, 0x07, 0xE1, 0x01, 0x00, 0x01, 0x02, 0x00, 0x00, 0xFF, 0xFF, 0xFF,
                     0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
    // One data request, for the year: four characters, entry type 99.
    ASSERT_EQ(presenter.dataRequests.size(), 1u);
    EXPECT_EQ(presenter.dataRequests[0].TamanhoDados, 4);
    EXPECT_EQ(presenter.dataRequests[0].TipoEntradaDados, 99);
    // Questions in Portuguese, with a question mark; a missing option is an empty button.
    ASSERT_GE(presenter.messages.size(), 3u);
    EXPECT_EQ(presenter.messages[0].Msg, QStringLiteral("Motor a diesel?"));
    EXPECT_EQ(presenter.messages[1].Buttons, (QStringList{"Sim", ""}));
}

// Button 2 on the year prompt cancels. The run ends with Cancelled, shows nothing and writes no
// file.
TEST_F(RecorderProgrammingTest, YearPromptCancelledEndsSilently) {
    Connect();
    presenter.dataEntries.push_back({2, QString()});
    EXPECT_EQ(Program(Selection(107)), ProgrammingOutcome::Cancelled);
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_FALSE(ScannerHas(kCfg));
}

// "Programar VLM" reached from a dialog's event loop while the recorder already talks to the
// scanner does nothing.
TEST_F(RecorderProgrammingTest, NoRunStartsWhileAnotherIsUnderWay) {
    struct Case {
        const char* name;
        bool outerDownload;
    };
    for (const Case c :
         {Case{"during a programming run", false}, Case{"during a download", true}}) {
        SCOPED_TRACE(c.name);
        Connect();
        // A held recording gives the download something to fetch, so it reaches its prompt.
        if (c.outerDownload) {
            Hold(kLog, Bytes(100, 0x35));
            Hold(kCfg, Bytes(51, 0x77));
        }
        PromptHook prompt;
        prompt.dataEntries.push_back(
            {1, QString::fromLatin1(c.outerDownload ? "ABC1234" : "2017")});
        std::optional<ProgrammingOutcome> inner;
        std::size_t requestsByInner = 0;
        // Counts only the requests added by the inner call, which must be none.
        prompt.hook = [&] {
            const std::size_t before = Requests().size();
            inner = Program(Selection());
            requestsByInner = Requests().size() - before;
        };
        if (c.outerDownload) {
            ScriptedProgress progress;
            RecordingDownload download(serial, frame, progress, dir.path(), ShortTimeouts());
            EXPECT_EQ(download.LeVLM().outcome, DownloadOutcome::Stored);
        } else {
            EXPECT_EQ(Program(Selection(525)), ProgrammingOutcome::Programmed);
        }
        EXPECT_EQ(inner, ProgrammingOutcome::Busy);
        EXPECT_EQ(requestsByInner, 0u);
        // The running flag is released once the outer run ends, so later runs are not refused.
        EXPECT_FALSE(RecorderProgramming::Running());
        serial.Close();
        scanner->Stop();
    }
}

// After a cancelled download the scanner goes on sending the rest of the recording: until the
// line is quiet a programming run says so and sends nothing; then it goes through.
TEST_F(RecorderProgrammingTest, ProgrammingWaitsForTheLineToSettleAfterACancelledDownload) {
    sim::Scenario scenario;
    // Paced output leaves at the line's rate, so the rest of the 12000 bytes keeps arriving after
    // the cancel.
    scenario.paced = true;
    StartScanner(scenario);
    Hold(kLog, Pattern(12000, 0x21)); // about two seconds at the line's rate
    Hold(kCfg, Bytes(51, 0x77));
    presenter.dataEntries.push_back({1, QStringLiteral("ABC1234")});
    ScriptedProgress progress;
    // Cancels once 1000 bytes are in, long before the end.
    progress.cancelAt = 1000;
    RecordingDownload download(serial, frame, progress, dir.path(), ShortTimeouts());
    ASSERT_EQ(download.LeVLM().outcome, DownloadOutcome::Failed);
    // The line settle is under way, and it still counts as the recorder running.
    EXPECT_TRUE(LineSettling());
    EXPECT_TRUE(RecorderRunning());

    const std::size_t requestsBefore = Requests().size();
    presenter.messages.clear();
    // Refused with its own message, before any request goes out.
    EXPECT_EQ(Program(Selection()), ProgrammingOutcome::Busy);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].Msg, RecorderText("REC_SCANNER_FINISHING"));
    EXPECT_EQ(Requests().size(), requestsBefore);

    ASSERT_TRUE(SpinUntil([] { return !LineSettling(); }));
    // Once the line is quiet, the scanner is no longer held.
    EXPECT_FALSE(ScannerHold::Held());
    // The recording stays on the scanner, so the run stops at the old-recording check.
    presenter.messages.clear();
    // Button 2 declines the download offer.
    presenter.buttons = {2};
    EXPECT_EQ(Program(Selection()), ProgrammingOutcome::RecordingPending);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].Msg, RecorderText("REC_RECORDING_PENDING"));
}

// The settings are read again from disk before a run.
TEST_F(RecorderProgrammingTest, SettingsAreReloadedFirst) {
    // Two settings objects share one file: the first saves 111, then the second overwrites it with
    // 222. The first still holds 111 in memory when it becomes DiagFLX, so reading 222 after the
    // run shows the run loaded the file again. DiagFLX is cleared afterwards because it points to
    // this test's local object.
    const QString path = Path(QStringLiteral("Motrix3.dat"));
    const QByteArray key(16, 'k');
    TDiagFLX settings(path, key);
    settings.setNrSerie(111);
    ASSERT_TRUE(settings.SaveToFile());
    {
        TDiagFLX other(path, key);
        other.setNrSerie(222);
        ASSERT_TRUE(other.SaveToFile());
    }
    DiagFLX = &settings;
    Connect();
    EXPECT_EQ(Program(Selection()), ProgrammingOutcome::Programmed);
    DiagFLX = nullptr;
    EXPECT_EQ(settings.nrSerie(), 222);
}

// Eight questions for system 525, which also asks the year, are more than the 24 answer bytes can
// hold at three bytes each. The run refuses before any prompt, and only the identity request has
// gone out.
TEST_F(RecorderProgrammingTest, TooManyQuestionsAreRefusedBeforeAnyIsAsked) {
    for (int code = 1; code <= 8; ++code)
        AddQuestion(700, 525, code, "Pergunta", {{"A", 1}, {"B", 2}});
    Connect();
    EXPECT_EQ(Program(Selection(525)), ProgrammingOutcome::Refused);
    // Not even the year prompt was shown.
    EXPECT_TRUE(presenter.dataRequests.empty());
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].Msg, RecorderText("REC_TOO_MANY_ANSWERS"));
    EXPECT_EQ(Requests(), std::vector<int>{0x72});
}

} // namespace
