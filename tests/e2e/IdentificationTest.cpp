// Finding and identifying the scanner: the port search, the language, the serial number, the
// hand-over to the download, and what happens when answers or ports go missing.

#include "PtyClient.h"
#include "RecorderTestSupport.h"
#include "data/ScriptedDialogPresenter.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "link/ScannerHold.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/RecorderProgramming.h"
#include "recorder/io/RecorderTexts.h"
#include "recorder/io/RecordingDownload.h"
#include "shell/scanner/ScannerDetection.h"
#include "shell/scanner/StatusBarTexts.h"
#include "sim/ScannerSimulator.h"
#include "sim/SimFrame.h"
#include "tests/common/SpinUntil.h"
#include "tests/common/TimersDue.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <memory>
#include <thread>

namespace {

using testsupport::RunTimersDueWithin;
using testsupport::SpinUntil;

class IdentificationTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        downloads = statusRefreshes = listings = 0;
        tilesEnabled = tilesDuringDownload = true;
        settings = std::make_unique<TDiagFLX>(SettingsPath(), QByteArray(16, 'k'));
        settings->setNrSerie(555);
        settings->setIdioma(1);
        ASSERT_TRUE(settings->SaveToFile());
        frame.SetValidaFrame(true);
        detection = std::make_unique<ScannerDetection>(serial, frame, *settings, languages);
        detection->Timeouts.RetryMs = 50;
        detection->Timeouts.SettleMs = 50;
        detection->Timeouts.AnswerMs = 1000;
        detection->Timeouts.EmptyListRetryMs = 3000;
        detection->ListPorts = [this] {
            ++listings;
            return ports;
        };
        detection->Download = [this] {
            tilesDuringDownload = tilesEnabled;
            ++downloads;
            if (onDownload)
                onDownload();
        };
        detection->SetTilesEnabled = [this](bool on) { tilesEnabled = on; };
        detection->MostraStatus = [this] { ++statusRefreshes; };
        detection->StatusNotice = [this](const QString& text) { notices.push_back(text); };
    }
    void TearDown() override {
        detection.reset();
        serial.Close();
        scanners.clear();
    }

    // A table's next case starts from a fresh fixture with no port listed.
    void NextCase() {
        TearDown();
        SetUp();
        ports.clear();
    }

    QString SettingsPath() const { return dir.filePath(QStringLiteral("Motrix3.dat")); }

    sim::ScannerSimulator& AddScanner(sim::Scenario scenario = {}) {
        scanners.push_back(std::make_unique<sim::ScannerSimulator>(std::move(scenario)));
        std::string error;
        EXPECT_TRUE(scanners.back()->Start(&error)) << error;
        ports.push_back(QString::fromStdString(scanners.back()->SlavePath()));
        return *scanners.back();
    }
    static sim::Scenario Scanner(std::uint32_t serialNumber, std::uint8_t language) {
        sim::Scenario s;
        s.identity.serial = serialNumber;
        s.identity.language = language;
        return s;
    }
    static std::size_t FramesReceived(const sim::ScannerSimulator& s) {
        std::size_t n = 0;
        for (const auto& e : s.transcript().Entries())
            n += e.direction == sim::TranscriptEntry::Direction::In ? 1 : 0;
        return n;
    }
    // The commands the scanner received, in order.
    static std::vector<int> Requests(const sim::ScannerSimulator& s) {
        std::vector<int> out;
        for (const auto& e : s.transcript().Entries())
            if (e.direction == sim::TranscriptEntry::Direction::In &&
                e.kind == sim::TranscriptEntry::Kind::Frame)
                out.push_back(e.Command());
        return out;
    }
    // Waits for the identification to run and end.
    bool Identified(int ms = 15000) {
        return SpinUntil([this] { return FramesReceived(*scanners.front()) >= 3; }, ms) &&
               SpinUntil([this] { return !detection->Busy() && !detection->TmrRead()->isActive(); },
                         ms);
    }
    TDiagFLX Reloaded() const { return TDiagFLX(SettingsPath(), QByteArray(16, 'k')); }

    QTemporaryDir dir;
    std::unique_ptr<TDiagFLX> settings;
    TLangDispatcher languages;
    TFrame frame;
    TSerial serial;
    std::unique_ptr<ScannerDetection> detection;
    std::vector<std::unique_ptr<sim::ScannerSimulator>> scanners;
    QStringList ports;
    bool tilesEnabled = true;
    bool tilesDuringDownload = true;
    int downloads = 0;
    int statusRefreshes = 0;
    int listings = 0; // port searches made
    QStringList notices;
    std::function<void()> onDownload;
};

TEST_F(IdentificationTest, ScannerPresentAtStartIsIdentifiedAndDownloaded) {
    sim::Scenario scenario = Scanner(7654321, 0);
    scenario.identity.company = 3;
    AddScanner(scenario);
    detection->USBIn();
    ASSERT_TRUE(Identified());
    EXPECT_TRUE(serial.Connected());
    EXPECT_EQ(downloads, 1);
    EXPECT_FALSE(tilesDuringDownload);
    EXPECT_TRUE(tilesEnabled);
    EXPECT_EQ(statusRefreshes, 1);
    EXPECT_EQ(Reloaded().nrSerie(), 7654321);
    EXPECT_EQ(Reloaded().Idioma(), 1);
    // The shared codec carries the identity, as the viewer and the diagnosis start read it.
    EXPECT_EQ(frame.Serie(), 7654321u);
    EXPECT_EQ(frame.VersaoFirmware(), 0x0310);
    EXPECT_EQ(frame.ServicePack(), 7);
    EXPECT_EQ(frame.TipoEquipamento(), 4);
    EXPECT_EQ(frame.Empresa(), 3);
    EXPECT_EQ(frame.Idioma(), 0);
}

// The exchanges wait on their own thread, holding the scanner: the main thread stays free, and
// the hold ends with the identification however it ends.
TEST_F(IdentificationTest, SilentScannerIsIdentifiedOffTheMainThreadUnderAHold) {
    struct Case {
        const char* name;
        std::function<void()> end;
    };
    const Case cases[] = {
        {"unplugged", [this] { detection->USBOut(); }},
        {"detection closed", [this] { detection.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        notices.clear();
        // Answers that never come keep the identification waiting until the case ends it.
        detection->Timeouts.AnswerMs = 60000;
        detection->Timeouts.NoAnswerRetries = 0;
        sim::ScannerSimulator& s = AddScanner(Scanner(42, 0));
        s.AddFaultRule(sim::FaultRule{-1, sim::FaultRule::Action::Silence, 0, -1, 0});
        detection->USBIn();
        ASSERT_TRUE(SpinUntil(
            [this] { return detection->Busy() && FramesReceived(*scanners.front()) > 0; }));
        EXPECT_EQ(ScannerHold::Count(), 1);
        c.end();
        ASSERT_TRUE(SpinUntil([this] { return !detection || !detection->Busy(); }));
        EXPECT_FALSE(ScannerHold::Held());
        EXPECT_EQ(Reloaded().nrSerie(), 555);
    }
}

TEST_F(IdentificationTest, LanguageAndSerialFollowWhatArrived) {
    using FR = sim::FaultRule;
    struct Case {
        const char* name;
        sim::Scenario scenario;
        std::optional<FR> fault;
        int language; // in the dispatcher and the settings afterwards
        int nrSerie;  // in the settings afterwards
        int downloads;
    };
    const std::vector<Case> cases = {
        {"language byte 2 is English", Scanner(42, 2), std::nullopt, 3, 42, 1},
        {"language byte 1 is Spanish", Scanner(42, 1), std::nullopt, 2, 42, 1},
        {"serial 0 changes the language only", Scanner(0, 2), std::nullopt, 3, 555, 0},
        {"language byte out of range is ignored", Scanner(42, 3), std::nullopt, 1, 42, 1},
        {"no identity answer keeps the language", Scanner(42, 2),
         FR{0x72, FR::Action::Silence, 0, 1, 0}, 1, 42, 1},
        {"no serial answer changes nothing", Scanner(42, 2), FR{0x69, FR::Action::Silence, 0, 1, 0},
         1, 555, 0},
        {"corrupted serial answer changes nothing", Scanner(42, 2),
         FR{0x69, FR::Action::BadChecksum, 0, 1, 0}, 1, 555, 0},
        {"silence changes nothing", Scanner(42, 2), FR{-1, FR::Action::Silence, 0, -1, 0}, 1, 555,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        languages.SetActiveLanguage(1);
        // What one identification takes: an unanswered one is not searched again here.
        detection->Timeouts.NoAnswerRetries = 0;
        sim::ScannerSimulator& s = AddScanner(c.scenario);
        if (c.fault)
            s.AddFaultRule(*c.fault);
        detection->USBIn();
        ASSERT_TRUE(Identified());
        EXPECT_EQ(languages.ActiveLanguage(), c.language);
        EXPECT_EQ(Reloaded().Idioma(), c.language);
        EXPECT_EQ(Reloaded().nrSerie(), c.nrSerie);
        EXPECT_EQ(downloads, c.downloads);
    }
}

// A scanner still busy (sending the rest of a file) answers nothing: the status bar says so and
// the search tries again, a bounded number of times.
TEST_F(IdentificationTest, UnansweredIdentificationIsReportedAndSearchedAgain) {
    using FR = sim::FaultRule;
    struct Case {
        const char* name;
        int silentRequests; // from the first on; -1 all
        int retries;
        std::size_t identifications;
        int nrSerie;
        bool noticeLeft;
    };
    const Case cases[] = {
        {"answers on the second try", 3, 5, 2, 42, false},
        {"never answers", -1, 2, 3, 555, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        notices.clear();
        detection->Timeouts.NoAnswerRetries = c.retries;
        sim::ScannerSimulator& s = AddScanner(Scanner(42, 0));
        s.AddFaultRule(FR{-1, FR::Action::Silence, 0, c.silentRequests, 0});
        const auto resets = [&s] {
            std::size_t n = 0;
            for (const auto& e : s.transcript().Entries())
                n += e.direction == sim::TranscriptEntry::Direction::In && e.Command() == 0x74;
            return n;
        };
        detection->USBIn();
        ASSERT_TRUE(SpinUntil([&] { return resets() == c.identifications; }));
        ASSERT_TRUE(
            SpinUntil([this] { return !detection->Busy() && !detection->TmrRead()->isActive(); }));
        EXPECT_EQ(resets(), c.identifications);
        EXPECT_EQ(Reloaded().nrSerie(), c.nrSerie);
        ASSERT_FALSE(notices.isEmpty());
        EXPECT_EQ(notices.front(), RecorderText("SCN_NO_ANSWER"));
        EXPECT_EQ(notices.back(), c.noticeLeft ? RecorderText("SCN_NO_ANSWER") : QString());
    }
}

// The program ended in the middle of a download and starts again at once: the scanner is still
// sending the rest of the file when the port opens, past the reset. The line is let go quiet,
// and the scanner is then identified, with no word of an unanswered identification.
TEST_F(IdentificationTest, ScannerStillSendingTheRestOfAFileIsIdentifiedOnceTheLineIsQuiet) {
    // Bounds a loaded machine keeps: the simulator's thread may stall for a while between two
    // pieces of the file, and an answer may take a while.
    detection->Timeouts.SettleMs = 2000;
    detection->Timeouts.AnswerMs = 2000;
    detection->Timeouts.NoAnswerRetries = 0;
    sim::Scenario scenario = Scanner(4242, 0);
    scenario.paced = true;
    sim::ScannerSimulator& s = AddScanner(scenario);
    // Six seconds at the line's rate, far longer than an unanswered request.
    detection->ListPorts = [this, &s] {
        s.SendGarbage(rectest::Pattern(34560, 0x5A));
        return ports;
    };
    detection->USBIn();
    ASSERT_TRUE(Identified(60000));
    EXPECT_EQ(Reloaded().nrSerie(), 4242);
    EXPECT_EQ(downloads, 1);
    // The status bar said why the identification waited, then nothing once it was done.
    EXPECT_EQ(notices, QStringList({RecorderText("SCN_LINE_BUSY"), QString()}));
}

// The program that had the live screen open ended without stopping the stream (killed, the power
// cut): the scanner streams eight values every 100 ms when the port opens, and never stops by
// itself. The reset goes out first and ends the stream; the scanner is then identified as any
// other, with no word of an interrupted transfer.
TEST_F(IdentificationTest, ScannerLeftStreamingLiveValuesIsIdentifiedAfterItsReset) {
    detection->Timeouts = ScannerDetectionTimeouts{};
    detection->Timeouts.NoAnswerRetries = 0;
    sim::Scenario scenario = Scanner(4343, 0);
    scenario.paced = true;
    for (std::uint16_t code = 0x701; code <= 0x708; ++code)
        scenario.parameters.push_back({code, 0x21, 50, 10});
    sim::ScannerSimulator& s = AddScanner(scenario);
    {
        simtest::PtyClient earlier(s.SlavePath());
        ASSERT_TRUE(earlier.IsOpen());
        const auto send = [&earlier](std::uint8_t cmd, sim::Bytes payload) {
            const auto bytes = sim::EncodeFrame(cmd, payload);
            ASSERT_TRUE(bytes && earlier.Write(*bytes));
        };
        send(0x11, {0x12, 0x34});
        send(0x12, {0x12, 0x34});
        for (const sim::SimParameter& p : scenario.parameters)
            send(0x30, {0x12, 0x34, static_cast<std::uint8_t>(p.code >> 8),
                        static_cast<std::uint8_t>(p.code), 1});
        send(0x31, {0x12, 0x34});
        ASSERT_TRUE(SpinUntil([&s] { return s.StreamFramesSent() >= 3; }));
    }
    const std::size_t before = Requests(s).size();
    detection->USBIn();
    // The ten minutes a line that never goes quiet is waited on would run far past this.
    ASSERT_TRUE(SpinUntil([this] { return listings > 0 && !detection->Busy(); }, 30000));
    EXPECT_EQ(Reloaded().nrSerie(), 4343);
    EXPECT_EQ(downloads, 1);
    EXPECT_FALSE(s.State().streaming);
    const std::vector<int> sent = Requests(s);
    EXPECT_EQ(std::vector<int>(sent.begin() + static_cast<std::ptrdiff_t>(before), sent.end()),
              (std::vector<int>{0x74, 0x69, 0x72}));
    EXPECT_EQ(notices, QStringList{QString()});
}

// A scanner that answers nothing and goes on sending at one live parameter's rate (13 bytes every
// 100 ms, from a thread of their own: they go on while the main thread waits). The status bar
// says why the identification waits from the first bytes past the reset's answer time on, the
// wait ends at its limit, and closing the detection in the middle of it ends it at once.
TEST_F(IdentificationTest, LineThatNeverGoesQuietIsWaitedOnWithinItsLimitAndCanBeLeft) {
    using FR = sim::FaultRule;
    struct Case {
        const char* name;
        int limitMs;
        bool closeWhileWaiting;
    };
    const Case cases[] = {{"the wait's limit", 4000, false},
                          {"the detection closed", 600000, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        notices.clear();
        detection->Timeouts.SettleMs = 1000;
        detection->Timeouts.SettleLimitMs = c.limitMs;
        detection->Timeouts.AnswerMs = 300;
        detection->Timeouts.NoAnswerRetries = 0;
        sim::ScannerSimulator& s = AddScanner(Scanner(42, 0));
        s.AddFaultRule(FR{-1, FR::Action::Silence, 0, -1, 0});
        std::atomic<bool> stop{false};
        std::thread trickle([&s, &stop] {
            while (!stop.load()) {
                s.SendGarbage(sim::Bytes(13, 0x5A));
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        });
        struct Join {
            std::atomic<bool>& stop;
            std::thread& t;
            ~Join() {
                stop.store(true);
                t.join();
            }
        } join{stop, trickle};

        const QString busy = RecorderText("SCN_LINE_BUSY");
        detection->USBIn();
        ASSERT_TRUE(SpinUntil([&] { return notices.contains(busy); }, 20000));
        // Still waiting: nothing but the first reset has gone out.
        EXPECT_EQ(Requests(s), std::vector<int>{0x74});
        if (c.closeWhileWaiting) {
            QElapsedTimer closing;
            closing.start();
            detection.reset();
            // A give-up bound: a read that waits to fill its buffer at this rate takes half a
            // minute to look at the cancel again.
            EXPECT_LT(closing.elapsed(), 5000);
            EXPECT_FALSE(ScannerHold::Held());
            EXPECT_EQ(Requests(s), std::vector<int>{0x74});
            continue;
        }
        ASSERT_TRUE(SpinUntil([this] { return !detection->Busy(); }, 20000));
        // The line never went quiet: the reset again, then the identification's requests.
        EXPECT_EQ(Requests(s), (std::vector<int>{0x74, 0x74, 0x69, 0x72}));
        EXPECT_EQ(notices, QStringList({busy, RecorderText("SCN_NO_ANSWER")}));
        EXPECT_EQ(Reloaded().nrSerie(), 555);
    }
}

TEST_F(IdentificationTest, OnlyTheFirstPortIsTried) {
    AddScanner(Scanner(111, 0));
    const sim::ScannerSimulator& second = AddScanner(Scanner(222, 0));
    detection->USBIn();
    ASSERT_TRUE(Identified());
    EXPECT_EQ(Reloaded().nrSerie(), 111);
    EXPECT_EQ(FramesReceived(second), 0u);
}

TEST_F(IdentificationTest, PortThatAppearsLateAfterAnArrivalIsFound) {
    AddScanner(Scanner(333, 0));
    const QStringList real = ports;
    ports.clear();
    detection->USBIn();
    ASSERT_TRUE(SpinUntil([this] { return listings >= 2; })); // an empty search and its retry
    ports = real;
    ASSERT_TRUE(Identified());
    EXPECT_EQ(Reloaded().nrSerie(), 333);
}

TEST_F(IdentificationTest, PortThatCannotBeOpenedIsRetried) {
    ports = {dir.filePath(QStringLiteral("no-such-tty"))};
    detection->USBIn();
    ASSERT_TRUE(SpinUntil([this] { return listings >= 3; }));
    EXPECT_TRUE(detection->TmrRead()->isActive());
    EXPECT_FALSE(serial.Connected());
    AddScanner(Scanner(444, 0));
    ports = {ports.back()};
    ASSERT_TRUE(Identified());
    EXPECT_EQ(Reloaded().nrSerie(), 444);
}

// Unplugged during the download and plugged in again: the arrival that came while busy is
// taken up afterwards and the scanner is identified again.
TEST_F(IdentificationTest, ReplugDuringTheDownloadIdentifiesAgain) {
    AddScanner(Scanner(555000, 0));
    onDownload = [this] {
        if (downloads > 1)
            return;
        detection->USBOut();
        EXPECT_FALSE(serial.Connected());
        detection->USBIn();
        // The search's tick comes while busy.
        EXPECT_TRUE(RunTimersDueWithin(detection->Timeouts.RetryMs * 4));
    };
    detection->USBIn();
    ASSERT_TRUE(SpinUntil([this] { return downloads == 2; }));
    EXPECT_TRUE(serial.Connected());
}

// The scanner's language and serial number that cannot be kept are said once a run, with the
// settings file and the reason; the identification goes on.
TEST_F(IdentificationTest, SettingsThatCannotBeSavedAreReportedOnce) {
    ScriptedDialogPresenter presenter;
    ASSERT_TRUE(QFile::remove(SettingsPath()));
    ASSERT_TRUE(QDir().mkdir(SettingsPath())); // a folder where the file should be
    AddScanner(Scanner(42, 2));
    detection->USBIn();
    ASSERT_TRUE(Identified());
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(settings->nrSerie(), 42);
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_TRUE(presenter.messages[0].Msg.contains(SettingsPath()));
    EXPECT_TRUE(presenter.messages[0].Msg.contains(settings->LastError()));

    ASSERT_TRUE(detection->LeZentiq());
    ASSERT_TRUE(SpinUntil([this] { return !detection->Busy(); }));
    EXPECT_TRUE(detection->LastResult().language.has_value());
    // The scanner found once has its recordings looked at once.
    EXPECT_EQ(downloads, 1);
    EXPECT_EQ(presenter.messages.size(), 1u);
}

// An answer with a good checksum that ends before the field read from it is no answer.
TEST_F(IdentificationTest, AnswersCutShortAreNotTaken) {
    struct Case {
        const char* name;
        std::uint8_t cmd;
        sim::Bytes payload;
        int language;
        int nrSerie;
        int downloads;
    };
    const std::vector<Case> cases = {
        {"serial number cut to two bytes", 0x69, {0x00, 0x2A}, 3, 555, 0},
        {"identity cut before the language byte", 0x72, {0x03, 0x10, 0x04, 0x00, 0x07}, 3, 42, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NextCase();
        settings->setIdioma(3);
        ASSERT_TRUE(settings->SaveToFile());
        languages.SetActiveLanguage(3);
        detection->Timeouts.NoAnswerRetries = 0;
        sim::ScannerSimulator& s = AddScanner(Scanner(42, 1));
        const rectest::AnswerInstead cut(s, c.cmd, 0, c.payload);
        detection->USBIn();
        ASSERT_TRUE(Identified());
        EXPECT_EQ(languages.ActiveLanguage(), c.language);
        EXPECT_EQ(Reloaded().Idioma(), c.language);
        EXPECT_EQ(Reloaded().nrSerie(), c.nrSerie);
        EXPECT_EQ(downloads, c.downloads);
    }
}

// A plug-in event while the recorder talks to the scanner must not reopen the port under it; the
// search runs once the recorder is done.
TEST_F(IdentificationTest, ArrivalDuringARecorderRunWaitsForItsEnd) {
    const QString connection = QStringLiteral("identification-catalogue");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        for (const char* sql : {
                 "create table informacao_solicitada (codigo_modelo, codigo_sistema, codigo_info)",
                 "create table traducao_info_solicitada (codigo_info, codigo_idioma, titulo_info)",
                 "create table opcoes_sistema_selecionado (codigo_info, codigo_idioma, "
                 "titulo_opcao, codigo_resultado_opcao)",
             })
            ASSERT_TRUE(QSqlQuery(db).exec(QString::fromLatin1(sql)));
    }
    struct Case {
        const char* name;
        bool programming;
    };
    for (const Case c : {Case{"download", false}, Case{"programming", true}}) {
        SCOPED_TRACE(c.name);
        NextCase();
        sim::Scenario scenario = Scanner(777, 0);
        if (!c.programming)
            scenario.files = {{0, "LOGFILE.LOG", sim::Bytes(500, 0x35)},
                              {0, "DIAGFILE.LOG", sim::Bytes(51, 0x42)}};
        sim::ScannerSimulator& s = AddScanner(scenario);
        ASSERT_TRUE(serial.Open(ports.front()));
        const auto resets = [&s] {
            std::size_t n = 0;
            for (const auto& e : s.transcript().Entries())
                n += e.direction == sim::TranscriptEntry::Direction::In && e.Command() == 0x74;
            return n;
        };

        rectest::PromptHook prompt;
        prompt.dataEntries.push_back({1, QString::fromLatin1(c.programming ? "2017" : "ABC1234")});
        std::size_t resetsDuringRun = 0;
        bool busyDuringRun = false;
        prompt.hook = [&] {
            detection->USBIn();
            // The search's tick comes during the run.
            EXPECT_TRUE(RunTimersDueWithin(detection->Timeouts.RetryMs * 8));
            busyDuringRun = detection->Busy();
            resetsDuringRun = resets();
        };
        if (c.programming) {
            ProgrammingSelection selection;
            selection.id_sistema = 525; // asks for the year
            selection.id_modelo = 700;
            selection.progMultiplex = QStringLiteral("0A1B2C3D4E5F");
            selection.ticked = {12};
            RecorderProgramming programming(serial, frame, QSqlDatabase::database(connection),
                                            rectest::ShortTimeouts());
            EXPECT_EQ(programming.diagClick(selection), ProgrammingOutcome::Programmed);
        } else {
            rectest::ScriptedProgress progress;
            RecordingDownload download(serial, frame, progress, dir.filePath(QStringLiteral("VLM")),
                                       rectest::ShortTimeouts());
            EXPECT_EQ(download.LeVLM().outcome, DownloadOutcome::Stored);
        }
        EXPECT_EQ(prompt.dataRequests.size(), 1u);
        EXPECT_EQ(resetsDuringRun, 0u);
        EXPECT_FALSE(busyDuringRun);
        EXPECT_EQ(downloads, 0);
        ASSERT_TRUE(SpinUntil([&] { return resets() == 1; }));
        ASSERT_TRUE(
            SpinUntil([this] { return !detection->Busy() && !detection->TmrRead()->isActive(); }));
        EXPECT_EQ(downloads, 1);
    }
    QSqlDatabase::removeDatabase(connection);
}

TEST(StatusBarTextsTest, PanelsFollowSettingsAndIdentity) {
    TLang lang;
    Lang = &lang;
    const auto text = [](const QString& key) { return LangText(key); };
    struct Case {
        std::int32_t nrSerie;
        const char* port;
        std::uint16_t sp, fw;
        const char *serial, *bt, *drawn, *spText, *fwText;
        bool green;
    };
    const Case cases[] = {
        {0, "", 7, 0x0105, " #", "Bluetooth: Não disponível", "  BT ", "SP: N/D", "FW: N/D", false},
        {1234567, "rfcomm0", 7, 0x0105, " #  1234567", "  BT rfcomm0", "  BT rfcomm0", "SP 7",
         "FW 0105", true},
        {1234567, "", 0, 0, " #  1234567", "Bluetooth: Não disponível", "  BT ", "SP 0", "FW 0000",
         false},
        {99, "rfcomm1", 12, 0x0310, " #  99", "  BT rfcomm1", "  BT rfcomm1", "SP 12", "FW 0316",
         true},
    };
    for (const Case& c : cases) {
        const StatusTexts t =
            MakeStatusTexts(c.nrSerie, QString::fromLatin1(c.port), c.sp, c.fw, text);
        EXPECT_EQ(t.serial, QString::fromUtf8(c.serial));
        EXPECT_EQ(t.bluetooth, QString::fromUtf8(c.bt));
        EXPECT_EQ(t.bluetoothDrawn, QString::fromUtf8(c.drawn));
        EXPECT_EQ(t.servicePack, QString::fromUtf8(c.spText));
        EXPECT_EQ(t.firmware, QString::fromUtf8(c.fwText));
        EXPECT_EQ(t.bluetoothColour, c.green ? QColor(0, 0x80, 0) : QColor(0xFF, 0, 0));
    }
    std::array<QLabel*, 5> panels{};
    std::vector<std::unique_ptr<QLabel>> owned;
    for (auto& p : panels) {
        owned.push_back(std::make_unique<QLabel>());
        p = owned.back().get();
    }
    FillStatusBar(panels, MakeStatusTexts(0, QString(), 0, 0, text));
    EXPECT_TRUE(panels[1]->font().bold());
    EXPECT_EQ(panels[1]->palette().color(QPalette::WindowText), QColor(0xFF, 0, 0));
    EXPECT_EQ(panels[1]->text(), QStringLiteral("  BT "));
    Lang = nullptr;
}

} // namespace
