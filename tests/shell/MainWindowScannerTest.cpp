// The main window with a simulated scanner on its port search: identification, the download of a
// finished recording, "Programar VLM" on a system page, the status bar and the recordings tile.

#include "ScannerWindowFixture.h"

#include "data/MessageDlg.h"
#include "data/ScriptedDialogPresenter.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "diagnosis/DiagnosisOpener.h"
#include "diagnosis/TfrmDiag.h"
#include "link/ScannerHold.h"
#include "link/TSerial.h"
#include "recorder/io/LineSettle.h"
#include "recorder/io/RecorderTexts.h"
#include "recorder/io/RecordingDownload.h"
#include "shell/TerminationRequest.h"
#include "shell/TfrmAdaptador.h"
#include "shell/TparametroFrame.h"
#include "shell/scanner/ScannerDetection.h"
#include "sim/Recording.h"
#include "sim/ScannerSimulator.h"
#include "tests/common/PromptHook.h"
#include "tests/common/RecordingSink.h"
#include "ui/ShellGlobals.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QProgressDialog>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <optional>
#include <unistd.h>

namespace {

using sim::Bytes;

bool SpinUntil(const std::function<bool()>& done, int ms = 20000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

Bytes FileBytes(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray data = file.readAll();
    return Bytes(data.begin(), data.end());
}

int Word(const Bytes& b, std::size_t at) {
    return b[at] << 8 | b[at + 1];
}

sim::RecordingPair SmallRecording() {
    sim::RecordingSpec spec;
    spec.samples = 400;
    spec.faultBatchEvery = 150;
    return sim::GenerateRecording(spec);
}

using testsupport::PromptHook;

class MainWindowScanner : public ScannerWindowFixture {
protected:
    // Starts the simulator, points the port search at it and opens the main window, which finds
    // and identifies it.
    // withTraffic: traffic collects the channel's lines from the port's first opening.
    void StartWith(sim::Scenario scenario, bool withTraffic = false) {
        StartScanner(std::move(scenario));
        if (HasFatalFailure())
            return;
        // Wired before the first tick, as the program does: on a slow start the identification
        // can already run while the window opens.
        Open({1920, 1080}, [this, withTraffic](TfrmMotrix3& w) {
            w.ConnectRecorder({});
            ScannerDetectionTimeouts& t = w.Detection()->Timeouts;
            t.SettleMs = 50;
            t.AnswerMs = 3000;
            if (withTraffic) {
                Serial->SetTrafficSink(&traffic);
                Serial->SetDebug(true);
            }
        });
    }

    // Where the window, the download and the scanner are, for a test that gave up waiting.
    std::string Whereabouts() const {
        QStringList out;
        if (window) {
            const ScannerDetection* d = window->Detection();
            const IdentificationResult& r = d->LastResult();
            out << QStringLiteral("detection: busy %1, search timer %2, serial answered %3 (%4), "
                                  "download run %5")
                       .arg(d->Busy())
                       .arg(d->TmrRead()->isActive()
                                ? QString::number(d->TmrRead()->remainingTime())
                                : QStringLiteral("off"))
                       .arg(r.serialAnswered)
                       .arg(r.serial)
                       .arg(r.downloadRun);
            QStringList panels;
            for (const QLabel* panel : window->SBPanels)
                panels << panel->text();
            out << QStringLiteral("status bar: ") + panels.join(QStringLiteral(" | "));
        }
        out << QStringLiteral("download running %1, line settling %2, scanner holds %3")
                   .arg(RecordingDownload::Running())
                   .arg(LineSettling())
                   .arg(ScannerHold::Count());
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (auto* p = qobject_cast<QProgressDialog*>(w))
                out << QStringLiteral("progress window: visible %1, %2 of %3")
                           .arg(p->isVisible())
                           .arg(p->value())
                           .arg(p->maximum());
            else if (w->isVisible())
                out << QStringLiteral("window: ") + w->metaObject()->className() +
                           QLatin1Char(' ') + w->windowTitle();
        }
        for (const MessageRequest& m : presenter.messages)
            out << QStringLiteral("message: ") + m.Msg;
        for (const DataEntryRequest& e : presenter.dataRequests)
            out << QStringLiteral("prompt: ") + e.Msg;
        std::string text = out.join(QLatin1Char('\n')).toStdString() + "\nsimulator:\n";
        const std::vector<sim::TranscriptEntry> entries =
            scanner ? scanner->transcript().Entries() : std::vector<sim::TranscriptEntry>{};
        constexpr std::size_t kTail = 30;
        for (std::size_t i = entries.size() > kTail ? entries.size() - kTail : 0;
             i < entries.size(); ++i)
            text += sim::Transcript::Format(entries[i]) + '\n';
        const QStringList lines = traffic.Lines();
        if (!lines.isEmpty())
            text += "channel:\n" + lines.mid(std::max<qsizetype>(0, lines.size() - kTail))
                                       .join(QLatin1Char('\n'))
                                       .toStdString();
        return text;
    }

    // The identification (and the download it runs) has ended: the status bar shows the
    // simulated scanner's firmware, which only its identity answer brings.
    bool Identified() {
        const QString firmware = LangText(QStringLiteral("IDS_35")) + QStringLiteral("0316");
        return SpinUntil([this, firmware] {
            return window->SBPanels[3]->text() == firmware && !window->Detection()->Busy() &&
                   window->ScrollBox->isEnabled();
        });
    }

    bool ScannerHas(const char* name) const { return scanner->File(0, name).has_value(); }

    QStringList Recordings() const {
        return QDir(home.filePath(QStringLiteral("VLM"))).entryList(QDir::Files, QDir::Name);
    }

    QString LastMessage() const {
        return presenter.messages.empty() ? QString() : presenter.messages.back().Msg;
    }

    // Walks to the system page of a model whose first adapter records.
    void OpenSystemPage() {
        TapMake(QStringLiteral("Chevrolet"));
        Tap(QStringLiteral("Onix"));
        Tap(QStringLiteral(" 1.0 Flex"));
        Tap(QStringLiteral("Injeção Magneti Marelli IAW 4AF (2012 ►)"));
        ASSERT_NE(window->ParametroFrame(), nullptr);
    }
    QList<TfrmAdaptador*> Adaptadores() const { return Children<TfrmAdaptador>(); }

    // Presses "Programar VLM" on the first adapter tile and waits for the run's last message.
    bool Programar() {
        const std::size_t before = presenter.messages.size();
        Adaptadores().first()->btnDiag->click();
        return SpinUntil([&] { return presenter.messages.size() > before; }) &&
               SpinUntil([this] { return !window->Detection()->Busy(); });
    }

    PromptHook presenter;
    // Outlives the window, whose channel writes into it.
    RecordingSink traffic;
};

TEST_F(MainWindowScanner, StartIdentifiesTheScannerAndBringsItsRecordingHome) {
    const sim::RecordingPair pair = SmallRecording();
    sim::Scenario scenario;
    sim::HoldRecording(scenario, pair);
    presenter.dataEntries.push_back({1, QStringLiteral("ABC1234")});
    StartWith(std::move(scenario));
    ASSERT_TRUE(Identified());
    EXPECT_EQ(DiagFLX->nrSerie(), 1234567);

    // The status bar shows the scanner just identified.
    EXPECT_EQ(window->SBPanels[0]->text(), LangText(QStringLiteral("IDS_17")) + "1234567");
    EXPECT_EQ(window->SBPanels[2]->text(), LangText(QStringLiteral("IDS_37")) + "7");

    // The plate was asked and names the stored pair, an exact copy of the scanner's files.
    ASSERT_EQ(presenter.dataRequests.size(), 1u);
    EXPECT_EQ(presenter.dataRequests[0].TamanhoDados, 7);
    const QStringList stored = Recordings();
    ASSERT_EQ(stored.size(), 2) << stored.join(QLatin1Char(' ')).toStdString();
    const QRegularExpression name(QStringLiteral("^ABC1234_\\d{14}\\.(CFG|VLM)$"));
    for (const QString& file : stored)
        EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
    const QString vlm = home.filePath(QStringLiteral("VLM/") + stored[1]);
    const QString cfg = home.filePath(QStringLiteral("VLM/") + stored[0]);
    EXPECT_EQ(FileBytes(vlm), pair.log);
    EXPECT_EQ(FileBytes(cfg), pair.config);

    // Deleted on the scanner only now; the user was told the name.
    EXPECT_FALSE(ScannerHas(sim::kLogFileName));
    EXPECT_FALSE(ScannerHas(sim::kConfigFileName));
    EXPECT_TRUE(LastMessage().contains(stored[1].chopped(4))) << LastMessage().toStdString();
}

TEST_F(MainWindowScanner, ProgrammingWaitsForAPendingRecordingThenWritesTheTickedParameters) {
    StartWith(sim::Scenario{});
    ASSERT_TRUE(Identified());
    EXPECT_TRUE(presenter.dataRequests.empty()); // nothing to download at start
    OpenSystemPage();
    TParametroListView* lv = window->ParametroFrame()->lv;
    for (int row : {0, 2, 3})
        ASSERT_TRUE(lv->ToggleRow(row));
    const QList<int> ticked = lv->CheckedCodes();
    ASSERT_EQ(ticked.size(), 3);

    // The scanner recorded meanwhile: refused, and the offered download stores the recording.
    const sim::RecordingPair pair = SmallRecording();
    scanner->PutFile({0, sim::kLogFileName, pair.log});
    scanner->PutFile({0, sim::kConfigFileName, pair.config});
    presenter.buttons = {1, 1};
    presenter.dataEntries.push_back({1, QStringLiteral("XYZ9876")});
    // As after an identification: the tile area is disabled during the download and the status
    // bar refreshed after it.
    std::optional<bool> tilesDuringDownload;
    presenter.hook = [&] { tilesDuringDownload = window->ScrollBox->isEnabled(); };
    const QString firmware = window->SBPanels[3]->text();
    window->SBPanels[3]->clear();
    ASSERT_TRUE(Programar());
    presenter.hook = nullptr;
    ASSERT_GE(presenter.messages.size(), 2u);
    EXPECT_EQ(presenter.messages[presenter.messages.size() - 2].Msg,
              RecorderText("REC_RECORDING_PENDING"));
    EXPECT_EQ(Recordings().size(), 2);
    EXPECT_FALSE(ScannerHas(sim::kConfigFileName));
    EXPECT_EQ(tilesDuringDownload, false);
    EXPECT_TRUE(window->ScrollBox->isEnabled());
    EXPECT_EQ(window->SBPanels[3]->text(), firmware);

    // Now the configuration goes onto the scanner.
    ASSERT_TRUE(Programar());
    EXPECT_EQ(LastMessage(), RecorderText("IDS_249"));
    const auto written = scanner->File(0, sim::kConfigFileName);
    ASSERT_TRUE(written.has_value());
    const Bytes& config = *written;
    ASSERT_EQ(config.size(), sim::kConfigSize);
    EXPECT_EQ(Word(config, 0), window->id_sistema);
    EXPECT_EQ(Word(config, 2), Adaptadores().first()->Selecao().codigoModeloDiag);
    EXPECT_EQ(Bytes(config.begin() + 4, config.begin() + 9), Bytes({0x01, 0x01, 0x02, 0x03, 0x00}));
    for (int slot = 0; slot < 8; ++slot)
        EXPECT_EQ(Word(config, 9 + 2 * slot), slot < ticked.size() ? ticked[slot] : 0xFFFF)
            << "slot " << slot;
    EXPECT_EQ(Word(config, 49), window->id_modelo);
    EXPECT_FALSE(ScannerHas(sim::kLogFileName));
}

TEST_F(MainWindowScanner, ProgrammingRefusedWritesNothing) {
    struct Case {
        const char* name;
        std::function<void(TfrmMotrix3&)> before;
        const char* message;
    };
    const std::vector<Case> cases = {
        {"nothing ticked", [](TfrmMotrix3&) {}, "IDS_226"},
        {"scanner unplugged",
         [](TfrmMotrix3& w) {
             w.ParametroFrame()->lv->ToggleRow(0);
             w.USBOut();
         },
         "IDS_220"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWith(sim::Scenario{});
        ASSERT_TRUE(Identified());
        OpenSystemPage();
        c.before(*window);
        ASSERT_TRUE(Programar());
        EXPECT_EQ(LastMessage(), RecorderText(c.message));
        EXPECT_FALSE(ScannerHas(sim::kConfigFileName));
        window.reset();
        Pump();
        scanner.reset();
        presenter.messages.clear();
    }
}

// Shows the real message dialogs, and records what they asked.
class WidgetDialogs : public ScriptedDialogPresenter {
public:
    int ShowMessage(const MessageRequest& request) override {
        messages.push_back(request);
        return WidgetPresenter().ShowMessage(request);
    }
};

// Runs action on each modal window of type T once it is up and ready() holds for it.
template <class T> class OnModal {
public:
    OnModal(std::function<bool(T&)> ready, std::function<void(T&)> action) {
        QObject::connect(&FPoll, &QTimer::timeout, [this, ready, action] {
            auto* w = qobject_cast<T*>(QApplication::activeModalWidget());
            if (w == nullptr || w == FLast || !ready(*w))
                return;
            FLast = w;
            ++times;
            action(*w);
        });
        FPoll.start(20);
    }
    int times = 0;

private:
    QTimer FPoll;
    T* FLast = nullptr;
};

// A scanner that holds a configuration and no recording: the erase question comes when the
// scanner is found, never because a diagnosis session let go of the port, and Enter on it keeps
// the configuration.
TEST_F(MainWindowScanner, ConfigurationAloneIsAskedAboutOnlyWhenTheScannerArrives) {
    StartWith(sim::Scenario{});
    ASSERT_TRUE(Identified());
    OpenSystemPage();
    for (int row : {0, 1})
        ASSERT_TRUE(window->ParametroFrame()->lv->ToggleRow(row));
    ASSERT_TRUE(Programar());
    ASSERT_EQ(LastMessage(), RecorderText("IDS_249"));
    ASSERT_TRUE(ScannerHas(sim::kConfigFileName));
    const auto eraseQuestions = [](const std::vector<MessageRequest>& shown) {
        return std::count_if(shown.begin(), shown.end(), [](const MessageRequest& m) {
            return m.Msg == RecorderText("IDS_44");
        });
    };
    const auto searchedAgain = [this] {
        return Serial->Connected() && !ScannerHold::Held() && !window->Detection()->Busy() &&
               !window->Detection()->TmrRead()->isActive();
    };

    // Sessions as the program opens them, left by Voltar and by Escape.
    window->ConnectDiagnosis(&OpenDiagnosis);
    const std::vector<std::pair<const char*, std::function<void(TfrmDiag&)>>> ways = {
        {"Voltar", [](TfrmDiag& d) { d.btnBack->click(); }},
        {"Escape", [](TfrmDiag& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
    };
    for (const auto& [name, leave] : ways) {
        SCOPED_TRACE(name);
        const OnModal<TfrmDiag> session(
            [](TfrmDiag& d) { return d.state() == TfrmDiag::State::Running; }, leave);
        const std::size_t before = presenter.messages.size();
        Adaptadores().first()->btnExecutar->click();
        ASSERT_TRUE(SpinUntil([&] { return session.times == 1; }));
        ASSERT_TRUE(SpinUntil(searchedAgain));
        EXPECT_EQ(presenter.messages.size(), before);
        EXPECT_EQ(eraseQuestions(presenter.messages), 0);
    }

    // A plug-in asks once, on the real dialog, where Enter keeps the configuration.
    WidgetDialogs dialogs;
    const OnModal<TMessageDlg> enter([](TMessageDlg&) { return true; },
                                     [](TMessageDlg& d) { QTest::keyClick(&d, Qt::Key_Return); });
    window->USBOut();
    window->USBIn();
    ASSERT_TRUE(SpinUntil([&] { return !dialogs.messages.empty(); }));
    ASSERT_TRUE(SpinUntil(searchedAgain));
    EXPECT_EQ(eraseQuestions(dialogs.messages), 1);
    EXPECT_EQ(dialogs.messages.size(), 1u);
    EXPECT_TRUE(ScannerHas(sim::kConfigFileName));
    for (const auto& e : scanner->transcript().Entries())
        EXPECT_FALSE(e.direction == sim::TranscriptEntry::Direction::In &&
                     e.kind == sim::TranscriptEntry::Kind::Frame && e.Command() == 0xBD);
}

// SIGTERM while a recording comes down at the line's rate, which would take minutes: the event
// loop ends without waiting for the download, no partial copy is left, and the scanner keeps the
// recording.
TEST_F(MainWindowScanner, TerminationDuringADownloadEndsAtOnceAndKeepsTheRecording) {
    sim::Scenario scenario;
    const sim::RecordingPair pair = sim::GenerateRecording(sim::SpecForSize(1 << 20));
    sim::HoldRecording(scenario, pair);
    scenario.paced = true;
    presenter.dataEntries.push_back({1, QStringLiteral("ABC1234")});
    TerminationRequest termination;
    ASSERT_TRUE(termination.Installed());
    QuitOnTermination(termination);

    // The download's progress window says how far it has come.
    const auto received = [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* progress = qobject_cast<QProgressDialog*>(w);
                progress && progress->isVisible())
                return progress->value();
        return 0;
    };
    bool terminated = false;
    QTimer poll;
    // A loop that did not turn for long (a stalled machine) shows here.
    QElapsedTimer sincePoll;
    qint64 longestPollGap = 0;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (sincePoll.isValid())
            longestPollGap = std::max(longestPollGap, sincePoll.restart());
        else
            sincePoll.start();
        if (!terminated && received() > 4096) {
            terminated = true;
            ::kill(::getpid(), SIGTERM);
        }
    });
    // Should the recording never start coming, the loop still ends, with another code. The timer
    // goes with the test, so that it cannot end a later test's loop.
    QTimer giveUp;
    giveUp.setSingleShot(true);
    std::string whereabouts;
    QObject::connect(&giveUp, &QTimer::timeout, [&] {
        whereabouts = "longest pause between two looks at the progress window: " +
                      std::to_string(longestPollGap) + " ms\n" + Whereabouts();
        QCoreApplication::exit(2);
    });
    // The window opens inside the loop, as in the program: on a loaded machine the download can
    // start while it opens.
    QTimer::singleShot(0, &poll, [&] {
        poll.start(20);
        giveUp.start(60000);
        StartWith(std::move(scenario), true);
        if (HasFatalFailure())
            QCoreApplication::exit(3);
    });
    EXPECT_EQ(QApplication::exec(), 0);
    ASSERT_TRUE(terminated) << whereabouts;
    EXPECT_TRUE(
        QDir(home.filePath(QStringLiteral("VLM"))).entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_TRUE(ScannerHas(sim::kLogFileName));
    EXPECT_TRUE(ScannerHas(sim::kConfigFileName));
    // The rest of the file still comes; the line's settling ends with the window, before its link.
    EXPECT_TRUE(LineSettling());
    window.reset();
    EXPECT_FALSE(LineSettling());
}

// Counts the panel's pixels that are clearly red and clearly green.
std::pair<int, int> RedAndGreen(QWidget* panel) {
    const QImage image = panel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    int red = 0, green = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            red += c.red() > 150 && c.green() < 90 && c.blue() < 90 ? 1 : 0;
            green += c.green() > 90 && c.red() < 60 && c.blue() < 60 ? 1 : 0;
        }
    }
    return {red, green};
}

TEST_F(MainWindowFixture, BluetoothPanelIsGreenWithAPortAndRedWithoutUnderEveryStyle) {
    CopyCatalogue();
    Open();
    for (const char* style : {"Windows", "Glossy", "Sky"}) {
        for (const bool hasPort : {false, true}) {
            SCOPED_TRACE(std::string(style) + (hasPort ? " with port" : " without port"));
            SetActiveStyle(QString::fromLatin1(style));
            DiagFLX->setBTCommPort(hasPort ? QStringLiteral("rfcomm0") : QString());
            window->MostraStatus();
            Pump();
            const auto [red, green] = RedAndGreen(window->SBPanels[1]);
            EXPECT_GT(hasPort ? green : red, 5);
            EXPECT_EQ(hasPort ? red : green, 0);
        }
    }
}

TEST_F(MainWindowFixture, RecordingsTileOpensTheStoredRecordingOnce) {
    CopyCatalogue();
    Open();
    std::vector<QWidget*> parents;
    const auto open = [&parents](QWidget* parent) { parents.push_back(parent); };
    window->ConnectRecorder(open);
    window->ConnectRecorder(open); // a second wiring changes nothing
    TapMake(QStringLiteral("Gráficos VLM"));
    ASSERT_EQ(parents.size(), 1u);
    EXPECT_EQ(parents[0], window.get());
}

} // namespace
