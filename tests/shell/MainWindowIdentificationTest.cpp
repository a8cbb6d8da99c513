// The main window while a scanner that answers nothing is identified: every click is taken at
// once, and the status bar has room for what it says.

#include "ScannerWindowFixture.h"

#include "data/ScriptedDialogPresenter.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "recorder/io/RecorderTexts.h"
#include "shell/TfrmAdaptador.h"
#include "shell/scanner/ScannerDetection.h"
#include "shell/scanner/StatusBarTexts.h"
#include "sim/ScannerSimulator.h"
#include "tests/common/SpinUntil.h"
#include "ui/ShellGlobals.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QStatusBar>

#include <map>

namespace {

using testsupport::SpinUntil;

// Records, for every message, whether the identification was still busy when it was shown.
class BusyRecordingPresenter : public ScriptedDialogPresenter {
public:
    int ShowMessage(const MessageRequest& request) override {
        shownWhileBusy.push_back(busy && busy());
        return ScriptedDialogPresenter::ShowMessage(request);
    }
    std::function<bool()> busy;
    std::vector<bool> shownWhileBusy;
};

// A click as the user makes it: press and release queued for the event loop.
void PostClick(QAbstractButton* button) {
    const QPointF at = QRectF(button->rect()).center();
    const QPointF global = button->mapToGlobal(at);
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(button,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

using MainWindowIdentification = ScannerWindowFixture;

TEST_F(MainWindowIdentification, ClicksDuringASilentScannersIdentificationAreHandledAtOnce) {
    sim::Scenario silent;
    silent.faultRules = {sim::FaultRule{-1, sim::FaultRule::Action::Silence, 0, -1, 0}};
    StartScanner(std::move(silent));
    if (HasFatalFailure())
        return;
    BusyRecordingPresenter presenter;
    // Set before the search's first tick, so that no identification runs with other times.
    Open({1920, 1080}, [](TfrmMotrix3& w) {
        // Long enough that the clicks below come while the exchanges wait; the unplugging at the
        // end closes the port, which ends them at once.
        w.Detection()->Timeouts.SettleMs = 50;
        w.Detection()->Timeouts.AnswerMs = 60000;
        w.Detection()->Timeouts.NoAnswerRetries = 0;
        w.USBIn(); // the search armed at start, again with these counts
    });
    ScannerDetection* detection = window->Detection();
    const auto busy = [detection] { return detection->Busy(); };
    presenter.busy = busy;

    // Each handler notes whether the identification was busy when it ran.
    std::map<std::string, std::vector<bool>> handled;
    window->ConnectRecorder([&](QWidget*) { handled["viewer"].push_back(busy()); });
    window->ConnectDiagnosis(
        [&](QWidget*, const TDiagInputs&) { handled["diagnosis"].push_back(busy()); });
    QObject::connect(window->btnBack, &QAbstractButton::clicked,
                     [&] { handled["back"].push_back(busy()); });
    QObject::connect(window->btnHome, &QAbstractButton::clicked,
                     [&] { handled["home"].push_back(busy()); });

    TapMake(QStringLiteral("Chevrolet"));
    Tap(QStringLiteral("Onix"));
    Tap(QStringLiteral(" 1.0 Flex"));
    Tap(QStringLiteral("Injeção Magneti Marelli IAW 4AF (2012 ►)"));
    ASSERT_NE(window->ParametroFrame(), nullptr);
    ASSERT_TRUE(SpinUntil(busy));

    // The scanner's actions are refused with one message each.
    TfrmAdaptador* adapter = Children<TfrmAdaptador>().first();
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(adapter->btnExecutar),
                               static_cast<QAbstractButton*>(adapter->btnDiag)}) {
        const std::size_t before = presenter.messages.size();
        PostClick(b);
        ASSERT_TRUE(SpinUntil([&] { return presenter.messages.size() > before; }));
        EXPECT_EQ(presenter.messages.back().Msg, LangText(QStringLiteral("DIAG_OCUPADO")));
    }
    // Navigation and the recordings take effect.
    PostClick(window->btnBack);
    ASSERT_TRUE(SpinUntil([&] { return window->ParametroFrame() == nullptr; }));
    PostClick(window->btnHome);
    ASSERT_TRUE(SpinUntil([&] { return handled.count("home") == 1; }));
    Pump();
    auto* recordings = Tile<TMenuItemS1>(QStringLiteral("Gráficos VLM"));
    ASSERT_NE(recordings, nullptr);
    PostClick(recordings->Btn);
    ASSERT_TRUE(SpinUntil([&] { return handled.count("viewer") == 1; }));

    // Unplugged: the identification ends, and nothing clicked before arrives after it.
    window->USBOut();
    ASSERT_TRUE(SpinUntil([&] { return !busy(); }));
    Pump();
    const std::map<std::string, std::vector<bool>> once = {
        {"back", {true}}, {"home", {true}}, {"viewer", {true}}};
    EXPECT_EQ(handled, once);
    EXPECT_EQ(presenter.shownWhileBusy, std::vector<bool>({true, true}));
}

// The four panels keep their widths; the last one takes the rest of a 1366-pixel window, so that
// every text fits in every language and style.
TEST_F(MainWindowFixture, StatusTextsFitTheirPanelsAt1366Pixels) {
    CopyCatalogue();
    Open({1366, 768});
    const auto& panels = window->SBPanels;
    const std::array<int, 4> widths = {150, 110, 80, 80};
    for (std::size_t i = 0; i < widths.size(); ++i)
        EXPECT_EQ(panels[i]->width(), widths[i]) << "panel " << i;
    for (const char* style : {"Glossy", "Windows", "Sky"}) {
        SetActiveStyle(QString::fromLatin1(style));
        for (const int language : {1, 2, 3}) {
            SCOPED_TRACE(std::string(style) + ", language " + std::to_string(language));
            Lang->siLangDispatcher.SetActiveLanguage(language);
            const auto text = [](const QString& key) { return LangText(key); };
            for (const std::int32_t nrSerie : {0, 1234567}) {
                DiagFLX->setNrSerie(nrSerie);
                // A Bluetooth device path is the user's own and may be longer than its panel.
                DiagFLX->setBTCommPort(QString());
                window->MostraStatus();
                window->SBPanels[4]->setText(RecorderText("SCN_NO_ANSWER"));
                Pump();
                const StatusTexts t = MakeStatusTexts(nrSerie, QString(), 12, 0x0310, text);
                const std::pair<int, QString> shown[] = {
                    {0, t.serial},
                    {1, t.bluetoothDrawn},
                    {2, t.servicePack},
                    {3, t.firmware},
                    {4, RecorderText("SCN_NO_ANSWER")},
                };
                for (const auto& [panel, s] : shown) {
                    QLabel* label = panels[static_cast<std::size_t>(panel)];
                    EXPECT_LE(label->fontMetrics().horizontalAdvance(s),
                              label->contentsRect().width())
                        << "panel " << panel << ": " << s.toStdString();
                }
            }
        }
    }
    Lang->siLangDispatcher.SetActiveLanguage(1);
}

} // namespace
