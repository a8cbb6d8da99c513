// The diagnosis screen hands the port to the actuator and adjustment screen: the selected row's
// test and parameters from the catalogue in their languages, the usage log, and the reader
// stopped while the screen runs and running again after it on every way out.

#include "ActuatorTestSupport.h"

#include <QTimer>

namespace actuatortest {
namespace {

using diagtest::DiagnosisFixture;

class ActuatorLaunch : public DiagnosisFixture {
public:
    // Runs `during` once the launched screen's test runs, then leaves it with Back.
    void WhileShown(std::function<void(TfrmAtuadores&)> during) {
        auto* poll = new QTimer(screen.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, screen.get(), [this, poll, during] {
            TfrmAtuadores* a = screen->frmAtuadores.get();
            if (a == nullptr || a->state() != TfrmAtuadores::State::Running || !a->ThreadRunning())
                return;
            poll->stop();
            poll->deleteLater();
            shown = true;
            readerDuring = screen->ReaderRunning();
            during(*a);
            a->btnBack->click();
        });
        poll->start();
    }

    void Select(QTreeWidget* list, const QString& code) {
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            if (list->topLevelItem(i)->text(0) == code)
                list->topLevelItem(i)->setSelected(true);
        ASSERT_EQ(list->selectedItems().size(), 1);
    }

    bool Logged(const QString& aux) const {
        for (const auto& [function, text] : LogRows())
            if (function == 3000 && text == aux)
                return true;
        return false;
    }

    bool shown = false;
    bool readerDuring = true;
};

TEST_F(ActuatorLaunch, NoSelectionSaysSoAndLeavesTheReader) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    ASSERT_TRUE(screen->btnAtuadores->isEnabled());
    screen->btnAtuadores->click();
    screen->btnAjustes->click();
    EXPECT_TRUE(presenter.Said(Text("IDS_1"))) << Said();
    EXPECT_TRUE(presenter.Said(Text("IDS_14"))) << Said();
    for (const auto& row : LogRows())
        EXPECT_NE(row.first, 3000);
    EXPECT_TRUE(screen->ReaderRunning());
    EXPECT_EQ(CountRequests(reqActuatorSelect) + CountRequests(reqAdjustSelect), 0);
}

TEST_F(ActuatorLaunch, ActuatorInPortugueseWithItsParametersAndTheReaderResumes) {
    settings->setIdioma(2);
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    Select(screen->LVAtuadores, QStringLiteral("4"));
    WhileShown([&](TfrmAtuadores& a) {
        EXPECT_TRUE(a.FAtuador);
        EXPECT_EQ(a.FCodigo, 4);
        EXPECT_EQ(a.FTitulo, QStringLiteral("Válvula do cânister"));
        EXPECT_EQ(a.FIniciaAtuandoAjustando, 0);
        EXPECT_EQ(a.FComandoOn, QStringLiteral("Acionar"));
        ASSERT_EQ(a.ParamCount(), 1);
        EXPECT_EQ(a.PIDS[0].codigo, 3);
        EXPECT_EQ(a.PIDS[0].titulo, QStringLiteral("Tensão da bateria (V)"));
    });
    screen->btnAtuadores->click();
    EXPECT_TRUE(shown) << Said();
    EXPECT_FALSE(readerDuring);
    EXPECT_TRUE(Logged(QStringLiteral("41|4")));
    EXPECT_EQ(CountRequests(reqActuatorSelect), 1);
    EXPECT_TRUE(screen->LVAtuadores->selectedItems().isEmpty());
    EXPECT_TRUE(screen->ReaderRunning());
    // The keep-alive still answered: a probe after the return is answered, and the reader has
    // read the answer (the probes' count is cleared).
    const int probes = CountRequests(reqKeepAlive);
    ASSERT_TRUE(SpinUntil([&] {
        return CountRequests(reqKeepAlive) > probes && KeepAlive.TimeoutCount() == 0;
    })) << Said();
    EXPECT_TRUE(screen->ReaderRunning());
    EXPECT_EQ(screen->state(), TfrmDiag::State::Running);
}

TEST_F(ActuatorLaunch, AdjustmentInTheScreensLanguageWithAnEmptyUnit) {
    settings->setIdioma(2);
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    Select(screen->LVAjustes, QStringLiteral("3"));
    WhileShown([&](TfrmAtuadores& a) {
        EXPECT_TRUE(a.FAjuste);
        EXPECT_EQ(a.FTitulo, QStringLiteral("Codificación de inyectores"));
        EXPECT_EQ(a.FEntradaDados, 2);
        EXPECT_EQ(a.FIniciaAtuandoAjustando, 0);
        ASSERT_EQ(a.ParamCount(), 1);
        EXPECT_EQ(a.PIDS[0].titulo, QStringLiteral("Inyector 1"));
    });
    screen->btnAjustes->click();
    EXPECT_TRUE(shown) << Said();
    EXPECT_TRUE(Logged(QStringLiteral("31|3")));
    EXPECT_EQ(CountRequests(reqAdjustSelect), 1);
    EXPECT_TRUE(screen->ReaderRunning());
}

TEST_F(ActuatorLaunch, CaptionThatIsNoNumberHandsOverAnEmptyTest) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    Select(screen->LVAtuadores, QStringLiteral("1"));
    screen->LVAtuadores->selectedItems().first()->setText(0, QStringLiteral("1 or 1=1"));
    WhileShown([&](TfrmAtuadores& a) {
        EXPECT_EQ(a.FCodigo, 0);
        EXPECT_TRUE(a.FTitulo.isEmpty());
        EXPECT_EQ(a.ParamCount(), 0);
    });
    screen->btnAtuadores->click();
    EXPECT_TRUE(shown) << Said();
    EXPECT_TRUE(screen->ReaderRunning());
}

TEST_F(ActuatorLaunch, CatalogueErrorSaysSoAndTheReaderResumes) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    Select(screen->LVAtuadores, QStringLiteral("1"));
    catalogue->Database().close();
    screen->btnAtuadores->click();
    EXPECT_FALSE(shown);
    EXPECT_TRUE(presenter.messages.back().Msg.startsWith(Text("ERRO_CATALOGO"))) << Said();
    EXPECT_EQ(CountRequests(reqActuatorSelect), 0);
    EXPECT_TRUE(screen->ReaderRunning());
}

TEST_F(ActuatorLaunch, LinkLostDuringTheTestClosesBothScreens) {
    sim::Scenario s = sim::DemoScenario();
    sim::SimReaction lost = On(reqStartStream, ansLinkInactive, 0, 200);
    lost.raw = true;
    lost.payload = {0x04, 0xB5};
    s.reactions = {lost};
    StartScanner(s);
    ASSERT_TRUE(OpenActive()) << Said();
    Select(screen->LVAtuadores, QStringLiteral("1"));
    screen->btnAtuadores->click();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_TRUE(presenter.Said(screen->frmAtuadores->Text("IDS_5"))) << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(ScannerHold::Held());
}

// The scanner is unplugged and the diagnosis screen's close is under way when a test is launched:
// the diagnosis screen closes while the test's screen is up, and its reader stays stopped.
TEST_F(ActuatorLaunch, DiagnosisClosingDuringTheTestGetsNoReaderBack) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    Select(screen->LVAtuadores, QStringLiteral("1"));
    screen->Timeouts.CloseDelayMs = 300;
    serial.Close(); // what the USB removal handler does
    ASSERT_TRUE(SpinUntil([&] { return screen->tmrClose->isActive(); }, 3000)) << Said();
    bool closedDuring = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        TfrmAtuadores* a = screen->frmAtuadores.get();
        closedDuring = closedDuring || (a != nullptr && a->isVisible() && Closed());
    });
    poll.start();
    screen->btnAtuadores->click();
    poll.stop();
    EXPECT_TRUE(closedDuring) << Said();
    EXPECT_TRUE(Closed());
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(screen->frmAtuadores->ThreadRunning());
}

// After a test the reader runs again and still ends the session: on Back, and when the scanner
// falls silent (three probes left unanswered, then the screen closes).
class ReaderAfterATest : public ActuatorLaunch, public ::testing::WithParamInterface<bool> {};

TEST_P(ReaderAfterATest, EndsTheSession) {
    const bool silent = GetParam();
    sim::Scenario s = sim::DemoScenario();
    // None of the demo's own messages, which come seconds into the session: a scanner that falls
    // silent sends nothing at all, and nothing restarts the probes' count.
    s.messages.clear();
    StartScanner(s);
    ASSERT_TRUE(OpenActive()) << Said();
    Select(screen->LVAtuadores, QStringLiteral("1"));
    WhileShown([](TfrmAtuadores&) {});
    screen->btnAtuadores->click();
    ASSERT_TRUE(shown) << Said();
    ASSERT_TRUE(screen->ReaderRunning());
    const int resets = CountRequests(reqReset);
    if (silent) {
        scanner->AddFaultRule({reqKeepAlive, sim::FaultRule::Action::Silence, 0, -1});
    } else {
        screen->btnBackClick();
    }
    ASSERT_TRUE(WaitClosed(5000)) << Said();
    if (silent) {
        EXPECT_TRUE(presenter.Said(Text("IDS_33"))) << Said();
        // The probes after the last one answered.
        int unanswered = 0;
        for (const auto& e : scanner->transcript().Entries()) {
            if (e.direction == sim::TranscriptEntry::Direction::Out && e.IsAckOf(reqKeepAlive))
                unanswered = 0;
            else if (e.direction == sim::TranscriptEntry::Direction::In &&
                     e.Command() == reqKeepAlive)
                ++unanswered;
        }
        EXPECT_EQ(unanswered, 3) << Said();
        EXPECT_EQ(CountRequests(reqReset), resets);
    } else {
        EXPECT_EQ(CountRequests(reqReset), resets + 1) << Said();
    }
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(ScannerHold::Held());
}

INSTANTIATE_TEST_SUITE_P(Actuator, ReaderAfterATest, ::testing::Bool(), [](const auto& param) {
    return std::string(param.param ? "SilentScanner" : "Back");
});

} // namespace
} // namespace actuatortest
