/*
 * End-to-end tests of the window's update check and notice polling against a local HTTP server:
 * which addresses are used, how an update offer is made, accepted, declined, cancelled or failed,
 * how it waits while the program is busy, and how a notice is shown and its links filtered. The
 * fixture writes motrix3.ini pointing at the server, serves a control file and a catalogue built
 * from the demo one, and shortens NetTimeouts so polls and retries come within a test. Dialog
 * answers come from ScriptedDialogPresenter or PromptHook, which record every message shown so the
 * tests can count and compare them.
 */
#include "MainWindowFixture.h"

#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "link/ScannerHold.h"
#include "net/NoticePoller.h"
#include "net/ui/NoticePopup.h"
#include "net/ui/TUpdateWizard.h"
#include "recorder/io/RecorderActions.h"
#include "shell/scanner/ScannerDetection.h"
#include "sim/Recording.h"
#include "sim/ScannerSimulator.h"

#include "tests/common/LocalHttpServer.h"
#include "tests/common/PromptHook.h"
#include "tests/common/SpinUntil.h"
#include "tests/common/TimersDue.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDialog>
#include <QNetworkAccessManager>
#include <QProgressBar>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>

#include <algorithm>
#include <tuple>

using testsupport::HttpAnswer;
using testsupport::LocalHttpServer;
using testsupport::RunTimersDueWithin;
using testsupport::SpinUntil;

namespace {

// The control file the check reads, and the catalogue path it names for download.
const QString kControlPath = QStringLiteral("/atualizacao/Motrix3/vlm.inf");
const QString kCataloguePath = QStringLiteral("/atualizacao/Motrix3/catalogo.db");

// An unreadable or missing file reads as an empty array, so comparisons against it simply fail.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UpdateAndNotices : public MainWindowFixture {
protected:
    // The catalogue must be in place before a window opens, and the timeouts must be set before
    // OpenWindow copies them into the window.
    void SetUp() override {
        MainWindowFixture::SetUp();
        CopyCatalogue();
        // The catalogue the server offers: the demo one with one table more.
        newCatalogue = MakeNewCatalogue();
        // Bounds a loaded machine cannot miss on a local request.
        timeouts.check = {10000, 5000, 20000, 1024 * 1024};
        timeouts.notice = {10000, 5000, 20000, 64 * 1024};
        // Short intervals make repeated polls and offer retries fall within a few timer rounds: 3
        // × 100 = 300 ms covers several notice polls, and 5 × 20 = 100 ms several offer retries.
        timeouts.noticeIntervalMs = 100;
        timeouts.offerRetryMs = 20;
        timeouts.popupShownMs = 60000;
        timeouts.downloadConnectMs = 10000;
        timeouts.downloadInactivityMs = 5000;
        timeouts.downloadBaseMs = 20000;
    }

    // The copy gets table extra added through its own named SQLite connection, its bytes are read
    // back, and the file is deleted so only the bytes remain.
    QByteArray MakeNewCatalogue() {
        const QString path = home.filePath(QStringLiteral("new.db"));
        QFile::copy(QStringLiteral(MOTRIX3_DEMO_CATALOGUE), path);
        // Write permission is set so SQLite can add the table to the copy.
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        {
            QSqlDatabase db =
                QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("new"));
            db.setDatabaseName(path);
            db.open();
            QSqlQuery(db).exec(QStringLiteral("create table extra(x)"));
            db.close();
        }
        // removeDatabase runs after the scope has closed, so no QSqlDatabase handle to the
        // connection is still alive.
        QSqlDatabase::removeDatabase(QStringLiteral("new"));
        const QByteArray bytes = ReadAll(path);
        QFile::remove(path);
        return bytes;
    }

    // A service that should stay off gets an empty URL; the first test shows that then nothing is
    // requested.
    void WriteIni(bool update, bool notices) {
        WriteIni(update ? server.Base().toEncoded() : QByteArray(),
                 notices ? server.Base().toEncoded() : QByteArray());
    }
    void WriteIni(const QByteArray& update, const QByteArray& notices) {
        QFile ini(home.filePath(QStringLiteral("motrix3.ini")));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // Both sections are always written, each with its URL key, even when empty.
        ini.write("[UPDATE]\nURL=" + update + "\n[NOTICES]\nURL=" + notices + "\n");
    }

    // The control file declares the version and, for db catalogo.db, the size and SHA-256 hex of
    // the given catalogue, while the catalogue path serves answer, which may differ from it; the
    // failure tests use that difference to cause hash, size and transfer errors.
    void ServeUpdate(const QByteArray& catalogue, const HttpAnswer& answer,
                     const QByteArray& version = "3.0.1.0") {
        server.Set(kControlPath,
                   "newversion=" + version + "\r\nfile={db}catalogo.db " +
                       QByteArray::number(catalogue.size()) + " " +
                       QCryptographicHash::hash(catalogue, QCryptographicHash::Sha256).toHex() +
                       " catalogo.db\r\n");
        server.Set(kCataloguePath, answer);
    }

    // Timeouts and the link hook are set before show, because the server traffic starts from a
    // queued call once the window shows; the serial goes into the notice request path, and opened
    // collects each link that passes the check.
    void OpenWindow(qint32 serial = 1234) {
        window = std::make_unique<TfrmMotrix3>();
        window->ServerTimeouts = timeouts;
        window->OpenNoticeLink = [this](const QUrl& url) {
            opened << url.toString(QUrl::FullyEncoded);
        };
        DiagFLX->setNrSerie(serial);
        window->resize(1280, 800);
        window->show();
        Pump();
    }

    // Runs the loop until the update check has ended and queued offers were handled.
    void WaitForCheck() {
        ASSERT_TRUE(SpinUntil([this] { return !window->UpdateCheckRunning(); }));
        Pump();
    }

    // Notice requests carry the serial in their path, so each test serves the exact path for its
    // serial.
    QString NoticePath(qint64 serial) const {
        return NoticeRequestUrl(server.Base(), serial).path();
    }

    QString Catalogue() const { return home.filePath(QStringLiteral("db/catalogo.db")); }

    LocalHttpServer server;
    NetTimeouts timeouts;
    QByteArray newCatalogue;
    QStringList opened;
};

// The loop runs once without motrix3.ini and once with one whose URLs are empty; both must leave
// both services off.
TEST_F(UpdateAndNotices, WithoutAddressesNothingIsRequested) {
    // A newer version is served, so any check that did run would also lead to an offer.
    server.Set(kControlPath, "newversion=9.0.0.0\r\n");
    for (const bool iniPresent : {false, true}) {
        if (iniPresent)
            WriteIni(false, false);
        ScriptedDialogPresenter presenter;
        OpenWindow();
        // The server traffic was set up by now (a queued call that OpenWindow ran): without a
        // network manager nothing can be asked later either.
        EXPECT_TRUE(window->findChildren<QNetworkAccessManager*>().isEmpty());
        EXPECT_FALSE(window->UpdateCheckRunning());
        EXPECT_FALSE(window->NoticesPolling());
        EXPECT_TRUE(server.requests.isEmpty());
        EXPECT_TRUE(presenter.messages.empty());
        window.reset();
    }
}

// Plain http is refused for updates unless the address is a loopback IP literal; notices may
// use it.
TEST_F(UpdateAndNotices, UpdatesOverPlainHttpToAHostNameAreRefusedAtTheCheck) {
    // Same port but named localhost; since other tests update through the server's base address,
    // only the host name differs here.
    const QByteArray byName = "http://localhost:" + QByteArray::number(server.Port());
    WriteIni(byName, server.Base().toEncoded());
    server.Set(kControlPath, "newversion=9.0.0.0\r\n");
    server.Set(NoticePath(1234), R"({"result":["NOMESSAGE"]})");
    ScriptedDialogPresenter presenter;
    OpenWindow(1234);
    ASSERT_TRUE(SpinUntil([this] { return server.requests.size() >= 1; }));
    WaitForCheck();
    EXPECT_EQ(server.Count(kControlPath), 0);
    // Every request that reached the server was a notice request.
    EXPECT_EQ(server.Count(NoticePath(1234)), server.requests.size());
    EXPECT_TRUE(presenter.messages.empty());
    // The refusal is only logged, naming the refused address; no dialog is shown.
    const QByteArray log = ReadAll(home.filePath(QStringLiteral("log/WUPDATE.LOG")));
    EXPECT_TRUE(log.contains("https only") && log.contains(byName)) << log.toStdString();
}

// Only "Sim" agrees: "Não" or a dialog closed without a button leave everything as it was.
TEST_F(UpdateAndNotices, OfferDeclinedOrClosedChangesNothing) {
    WriteIni(true, false);
    ServeUpdate(newCatalogue, HttpAnswer(200, newCatalogue));
    const QByteArray before = ReadAll(Catalogue());
    // Answer 2 is the second button and 0 a close without any; neither may download or change the
    // catalogue's bytes.
    for (const int answer : {2, 0}) {
        SCOPED_TRACE(answer);
        ScriptedDialogPresenter presenter;
        presenter.buttons = {answer};
        OpenWindow();
        WaitForCheck();
        ASSERT_EQ(presenter.messages.size(), 1u);
        const MessageRequest& offer = presenter.messages[0];
        EXPECT_EQ(offer.Caption, QString());
        EXPECT_EQ(offer.Msg, QStringLiteral("Atenção, atualização disponível! Deseja baixa-la?"));
        EXPECT_EQ(offer.DlgType, 4);
        EXPECT_EQ(offer.Buttons, (QStringList{QStringLiteral("&Sim"), QStringLiteral("&Nâo")}));
        EXPECT_EQ(offer.DefaultBtn, 0);
        EXPECT_EQ(offer.CancelBtn, 0);
        EXPECT_TRUE(window->CatalogueAvailable());
        EXPECT_TRUE(window->isVisible());
        // No catalogue download was started.
        EXPECT_EQ(server.Count(kCataloguePath), 0);
        EXPECT_EQ(ReadAll(Catalogue()), before);
        window.reset();
    }
}

TEST_F(UpdateAndNotices, AgreedUpdateReplacesTheCatalogueRestartsAndIsNotOfferedAgain) {
    WriteIni(true, false);
    ServeUpdate(newCatalogue, HttpAnswer(200, newCatalogue));
    {
        ScriptedDialogPresenter presenter;
        // The first 1 accepts the offer, the second answers the completion message.
        presenter.buttons = {1, 1};
        OpenWindow();
        WaitForCheck();
        // Success closes the window and asks for a restart.
        ASSERT_TRUE(SpinUntil([this] { return !window->isVisible(); }));
        EXPECT_TRUE(window->RestartRequested());
        ASSERT_EQ(presenter.messages.size(), 2u);
        EXPECT_EQ(presenter.messages[1].Msg,
                  QStringLiteral("Atualização concluída. O programa será reiniciado."));
        EXPECT_EQ(ReadAll(Catalogue()), newCatalogue);
        EXPECT_FALSE(QFile::exists(Catalogue() + QStringLiteral(".part")));
        // The log records the applied file with its version.
        EXPECT_TRUE(ReadAll(home.filePath(QStringLiteral("log/WUPDATE.LOG")))
                        .contains("db/catalogo.db 3.0.1.0"));
        window.reset();
    }
    // The next start: the data is current, so the same version is not offered again.
    ScriptedDialogPresenter presenter;
    OpenWindow();
    WaitForCheck();
    EXPECT_TRUE(presenter.messages.empty());
    EXPECT_TRUE(window->CatalogueAvailable());
}

TEST_F(UpdateAndNotices, FailedUpdateKeepsTheOldFilesAndReopensTheCatalogue) {
    WriteIni(true, false);
    // The message names the cause.
    const std::tuple<const char*, HttpAnswer, const char*> cases[] = {
        {"bad hash", HttpAnswer(200, QByteArray(newCatalogue).replace(100, 1, "#")),
         "O arquivo db/catalogo.db baixado não confere: seu SHA-256 é diferente do declarado."},
        {"bad size", HttpAnswer(200, newCatalogue + "more"), "O servidor anunciou "},
        {"closed early", HttpAnswer(200, newCatalogue).CloseEarly(),
         "O servidor encerrou a conexão antes do fim da transferência."},
    };
    // Each case serves a catalogue that disagrees with the control file in one way: one byte
    // replaced so the hash differs, four bytes appended so the size differs, or the connection
    // closed early.
    const QByteArray before = ReadAll(Catalogue());
    for (const auto& [name, answer, cause] : cases) {
        SCOPED_TRACE(name);
        ServeUpdate(newCatalogue, answer);
        ScriptedDialogPresenter presenter;
        presenter.buttons = {1, 1};
        OpenWindow();
        WaitForCheck();
        // The failure message comes only after the download, so it is waited for.
        ASSERT_TRUE(SpinUntil([&] { return presenter.messages.size() == 2; }));
        EXPECT_EQ(presenter.messages[1].DlgType, 0);
        EXPECT_TRUE(presenter.messages[1].Msg.startsWith(
            QStringLiteral("A atualização não foi concluída")));
        EXPECT_TRUE(presenter.messages[1].Msg.contains(QString::fromUtf8(cause)))
            << presenter.messages[1].Msg.toStdString();
        // The old catalogue bytes stay in place, no partial file is left, the catalogue is open
        // again and no restart is asked.
        EXPECT_EQ(ReadAll(Catalogue()), before);
        EXPECT_FALSE(QFile::exists(Catalogue() + QStringLiteral(".part")));
        EXPECT_TRUE(window->CatalogueAvailable());
        EXPECT_TRUE(window->isVisible());
        EXPECT_FALSE(window->RestartRequested());
        window.reset();
    }
}

// The information file is read again when the user agrees: one that names another version than
// the one offered applies nothing, records nothing, and says so.
TEST_F(UpdateAndNotices, AVersionChangedSinceTheOfferAppliesNothing) {
    WriteIni(true, false);
    // The offer is made for 3.0.2.0.
    ServeUpdate(newCatalogue, HttpAnswer(200, newCatalogue), "3.0.2.0");
    const QByteArray before = ReadAll(Catalogue());
    ScriptedDialogPresenter presenter;
    presenter.buttons = {1, 1};
    // The offer waits while the scanner is held; the server's file changes meanwhile.
    ScannerHold::Take();
    OpenWindow();
    WaitForCheck();
    ServeUpdate(newCatalogue, HttpAnswer(200, newCatalogue), "1.0.0.0");
    ScannerHold::Release();
    ASSERT_TRUE(SpinUntil([&] { return presenter.messages.size() == 2; }));
    EXPECT_EQ(presenter.messages[1].Msg,
              QStringLiteral("A atualização não foi concluída e nenhum arquivo foi substituído.\n"
                             "A versão da atualização no servidor mudou depois de oferecida."));
    EXPECT_EQ(presenter.messages[1].DlgType, 0);
    // The mismatch is caught before any transfer: the catalogue was never requested.
    EXPECT_EQ(server.Count(kCataloguePath), 0);
    EXPECT_EQ(ReadAll(Catalogue()), before);
    // No applied-update.txt appears, so nothing is recorded as applied.
    EXPECT_FALSE(QFile::exists(home.filePath(QStringLiteral("applied-update.txt"))));
    EXPECT_TRUE(ReadAll(home.filePath(QStringLiteral("log/WUPDATE.LOG")))
                    .contains("failed: version changed since the offer: offered 3.0.2.0, now "
                              "1.0.0.0"));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->RestartRequested());
}

// Cancel in the wizard: nothing replaced, the empty message, and the program ends.
TEST_F(UpdateAndNotices, CancelMidDownloadEndsTheProgram) {
    WriteIni(true, false);
    // The slow transfer gives the watcher time to see progress above zero and cancel mid-download.
    ServeUpdate(newCatalogue, HttpAnswer(200, newCatalogue).Trickle(2));
    const QByteArray before = ReadAll(Catalogue());
    ScriptedDialogPresenter presenter;
    presenter.buttons = {1, 1};
    bool cancelled = false;
    bool searchHeld = false;
    // A 5 ms timer looks for the wizard as the active modal widget, because the wizard's own loop
    // runs while the test's code below is blocked.
    QTimer watcher;
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* wizard = qobject_cast<TUpdateWizard*>(QApplication::activeModalWidget());
        if (wizard != nullptr && !cancelled && wizard->Progress->value() > 0) {
            // The port search waits while the wizard runs.
            searchHeld = ScannerHold::Held();
            cancelled = true;
            wizard->btnCancel->click();
        }
    });
    watcher.start(5);
    OpenWindow();
    WaitForCheck();
    ASSERT_TRUE(SpinUntil([this] { return !window->isVisible(); }));
    EXPECT_TRUE(cancelled);
    EXPECT_TRUE(searchHeld);
    // The hold is released again once the wizard ends.
    EXPECT_FALSE(ScannerHold::Held());
    ASSERT_EQ(presenter.messages.size(), 2u);
    // The cancel is reported with an empty message and a single OK button, and no restart follows.
    EXPECT_EQ(presenter.messages[1].Msg, QString());
    EXPECT_EQ(presenter.messages[1].DlgType, 2);
    EXPECT_EQ(presenter.messages[1].Buttons, QStringList{QStringLiteral("&OK")});
    EXPECT_FALSE(window->RestartRequested());
    EXPECT_EQ(ReadAll(Catalogue()), before);
    EXPECT_FALSE(QFile::exists(Catalogue() + QStringLiteral(".part")));
}

// The offer waits while the scanner is held or a modal dialog is up, then comes once.
TEST_F(UpdateAndNotices, OfferWaitsForABusyProgram) {
    WriteIni(true, false);
    ServeUpdate(newCatalogue, HttpAnswer(200, newCatalogue));
    // Each entry makes the program busy and returns the action that ends it; for the dialog, that
    // action deletes it.
    const std::pair<const char*, std::function<std::function<void()>()>> busy[] = {
        {"scanner held",
         [] {
             ScannerHold::Take();
             return [] { ScannerHold::Release(); };
         }},
        {"modal dialog",
         [] {
             auto* dialog = new QDialog;
             dialog->setModal(true);
             dialog->show();
             return [dialog] { delete dialog; };
         }},
    };
    for (const auto& [name, makeBusy] : busy) {
        SCOPED_TRACE(name);
        ScriptedDialogPresenter presenter;
        // Answer 2 declines, so the offer leads to no download.
        presenter.buttons = {2};
        const auto release = makeBusy();
        OpenWindow();
        WaitForCheck();
        // The offer was put off; its next try is due before this timer of ours.
        ASSERT_TRUE(RunTimersDueWithin(5 * timeouts.offerRetryMs));
        EXPECT_TRUE(presenter.messages.empty());
        release();
        ASSERT_TRUE(SpinUntil([&] { return presenter.messages.size() == 1; }));
        // Another 100 ms of retries must not make the offer a second time.
        ASSERT_TRUE(RunTimersDueWithin(5 * timeouts.offerRetryMs));
        EXPECT_EQ(presenter.messages.size(), 1u);
        window.reset();
    }
}

// A scanner found at start brings its recording home; an update offer that becomes due while the
// recording downloads waits for it and is then made once.
TEST_F(UpdateAndNotices, OfferWaitsForARecordingDownloadThenComesOnce) {
    WriteIni(true, false);
    // The answer is held until the download asks for the plate, so the check ends mid-download.
    server.Set(kControlPath, HttpAnswer(200, "newversion=3.0.1.0\r\n").Held());
    // Longer bounds let the held answer wait through the recording download without the check
    // giving up.
    timeouts.check = {10000, 60000, 60000, 1024 * 1024};

    sim::RecordingSpec spec;
    spec.samples = 400;
    sim::Scenario scenario;
    // The simulated scanner holds one generated 400-sample recording, which the window finds
    // through MOTRIX3_SCANNER_PORT and downloads at start.
    sim::HoldRecording(scenario, sim::GenerateRecording(spec));
    sim::ScannerSimulator scanner(std::move(scenario));
    std::string error;
    ASSERT_TRUE(scanner.Start(&error)) << error;
    qputenv("MOTRIX3_SCANNER_PORT", QByteArray::fromStdString(scanner.SlavePath()));

    testsupport::PromptHook presenter;
    // The plate prompt is answered with ABC1234, the name that appears in the download's last
    // message.
    presenter.dataEntries.push_back({1, QStringLiteral("ABC1234")});
    // The text tables are read when the window is made.
    const auto offer = [] { return LangText(QStringLiteral("IDS_277")); };
    // Offers are counted by message text, because the download shows messages of its own.
    const auto offers = [&] {
        return std::count_if(presenter.messages.begin(), presenter.messages.end(),
                             [&](const MessageRequest& m) { return m.Msg == offer(); });
    };
    bool downloading = false, requestIn = false, checkEnded = false;
    // Stays -1 if the hook never ran, which the failure message below reports as not prompted.
    long offersDuringDownload = -1;
    // The plate prompt stands for the download's progress window, whose loop runs timers.
    presenter.hook = [&] {
        downloading = RecorderRunning();
        // On a loaded machine the check's request may still be on its way.
        requestIn = SpinUntil([&] { return server.Count(kControlPath) == 1; });
        // Releasing the held answer lets the check end while the download still sits in its
        // prompt.
        server.ReleaseHeld();
        checkEnded = SpinUntil([&] { return !window->UpdateCheckRunning(); });
        // The offer the check posted is taken, put off, and tried again meanwhile.
        QCoreApplication::processEvents();
        // 10 × 20 = 200 ms of due timers lets the put-off offer retry several times; none may show
        // it while the download runs.
        checkEnded = checkEnded && RunTimersDueWithin(10 * timeouts.offerRetryMs);
        offersDuringDownload = offers();
    };

    window = std::make_unique<TfrmMotrix3>();
    window->ServerTimeouts = timeouts;
    window->Detection()->Timeouts.SettleMs = 50;
    window->ConnectRecorder({});
    window->show();
    ASSERT_TRUE(SpinUntil([&] { return offers() > 0; }, 120000))
        << "prompted " << (offersDuringDownload >= 0) << ", check running "
        << window->UpdateCheckRunning() << ", messages " << presenter.messages.size();
    EXPECT_TRUE(downloading);
    EXPECT_TRUE(requestIn);
    EXPECT_TRUE(checkEnded);
    EXPECT_EQ(offersDuringDownload, 0);
    EXPECT_FALSE(RecorderRunning());
    // The download's own last message (the recording's name) came before the offer.
    ASSERT_GE(presenter.messages.size(), 2u);
    EXPECT_TRUE(
        presenter.messages[presenter.messages.size() - 2].Msg.contains(QStringLiteral("ABC1234")));
    EXPECT_EQ(presenter.messages.back().Msg, offer());
    // A further round of retries must not repeat the offer.
    ASSERT_TRUE(RunTimersDueWithin(10 * timeouts.offerRetryMs));
    EXPECT_EQ(offers(), 1);

    window.reset();
    // The simulator is a local here, so only the environment variable is cleared by hand.
    qunsetenv("MOTRIX3_SCANNER_PORT");
}

TEST_F(UpdateAndNotices, NoticeShownWithItsLinksCheckedAtClick) {
    // The notice holds an https link with a %s placeholder and an encoded space, a file link and
    // an img tag pointing at a file.
    WriteIni(false, true);
    server.Set(
        NoticePath(1234),
        R"({"result":["Nova <b>versão</b> <a href=\"https://h.test/?ns=%s&a=%20\">aqui</a> <a href=\"file:///etc/passwd\">x</a> <img src=file:///etc/passwd>"]})");
    ScriptedDialogPresenter presenter;
    OpenWindow(1234);
    ASSERT_TRUE(SpinUntil([this] { return window->NoticeWindow() != nullptr; }));
    NoticePopup* popup = window->NoticeWindow();
    EXPECT_EQ(popup->lblCaption->text(), QStringLiteral("Motrix3 1 / 1"));
    const QString text = popup->lblText->text();
    // The text starts with the bold name and two line breaks; the allowed link keeps its href,
    // with & escaped.
    EXPECT_TRUE(text.startsWith(QStringLiteral("<b>VLM</b><br><br>Nova <b>versão</b> "
                                               "<a href=\"https://h.test/?ns=%s&amp;a=%20\">")))
        << text.toStdString();
    // The img tag is shown as escaped text, and no file link stays clickable.
    EXPECT_TRUE(text.contains(QStringLiteral("&lt;img src=file:///etc/passwd&gt;")));
    EXPECT_FALSE(text.contains(QStringLiteral("href=\"file:")));
    // Links are checked again on activation: only the https one opens, with %s replaced by serial
    // 1234 and %20 left as it was.
    Q_EMIT popup->lblText->linkActivated(QStringLiteral("https://h.test/?ns=%s&a=%20"));
    Q_EMIT popup->lblText->linkActivated(QStringLiteral("file:///etc/passwd"));
    Q_EMIT popup->lblText->linkActivated(QStringLiteral("javascript:alert(1)"));
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://h.test/?ns=1234&a=%20")});
    // Notification keeps the notice's own text, without the added name.
    EXPECT_EQ(window->Notification.left(4), QStringLiteral("Nova"));
    EXPECT_TRUE(presenter.messages.empty());
}

TEST_F(UpdateAndNotices, EmptyNoticeShowsTheNameAndTwoEmptyLines) {
    WriteIni(false, true);
    // Serial 0 still gets its own request path, and an empty notice still shows the bold name and
    // two breaks.
    server.Set(NoticePath(0), R"({"result":[""]})");
    OpenWindow(0);
    ASSERT_TRUE(SpinUntil([this] { return window->NoticeWindow() != nullptr; }));
    EXPECT_EQ(window->NoticeWindow()->lblText->text(), QStringLiteral("<b>VLM</b><br><br>"));
}

// Closing while both requests are under way aborts them at once; nothing runs afterwards.
TEST_F(UpdateAndNotices, ClosingDuringRequestsAbortsThem) {
    WriteIni(true, true);
    // Stalled answers and minute-long bounds keep both requests open, so only the close can end
    // them.
    server.Set(kControlPath, HttpAnswer().Stall());
    server.Set(NoticePath(1234), HttpAnswer().Stall());
    timeouts.check = {60000, 60000, 60000, 1024};
    timeouts.notice = {60000, 60000, 60000, 1024};
    OpenWindow(1234);
    // Both requests, the check and the notice, have reached the server.
    ASSERT_TRUE(SpinUntil([this] { return server.requests.size() == 2; }));
    ASSERT_TRUE(window->UpdateCheckRunning());
    ASSERT_TRUE(window->NoticeRequestRunning());
    window->frmTopbtnCloseClick();
    // Both are aborted at once, with no event loop run in between.
    EXPECT_FALSE(window->UpdateCheckRunning());
    EXPECT_FALSE(window->NoticeRequestRunning());
    // Past the notice interval: a closed window that still polled would have asked again.
    ASSERT_TRUE(RunTimersDueWithin(3 * timeouts.noticeIntervalMs));
    EXPECT_FALSE(window->NoticeRequestRunning());
    EXPECT_EQ(server.requests.size(), 2);
    window.reset();
    // Even after the window is destroyed, no further request is made.
    ASSERT_TRUE(RunTimersDueWithin(3 * timeouts.noticeIntervalMs));
    EXPECT_EQ(server.requests.size(), 2);
}

} // namespace
