// The diagnosis screen hands the port to the live parameter screen: its ticked parameters, the
// reader stopped while the live screen streams and running again after it.

#include "LiveTestSupport.h"

namespace livetest {
namespace {

// Runs these tests against the diagnosis screen.
class LiveLaunch : public DiagnosisFixture {};

// The checkbox is in column 1.
void Tick(QTreeWidget* list, int row) {
    list->topLevelItem(row)->setCheckState(1, Qt::Checked);
}

TEST_F(LiveLaunch, TickedParametersStreamWithTheirLimitsAndTheReaderResumes) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    ASSERT_GT(screen->LVParamVG->topLevelItemCount(), 2);
    ASSERT_GT(screen->LVParamSVG->topLevelItemCount(), 1);
    // Row 0 of each list is the select-all row, so rows 1 and 2 are real parameters.
    Tick(screen->LVParamSVG, 1);
    // Two rows with limits: each gets its own.
    Tick(screen->LVParamVG, 1);
    Tick(screen->LVParamVG, 2);
    const QString svgTitle = screen->LVParamSVG->topLevelItem(1)->text(1);
    const QString vgTitle = screen->LVParamVG->topLevelItem(2)->text(1);
    bool streamed = false;
    // The click below returns only after the live screen closes. This timer, parented to the
    // screen, checks the live screen from inside that wait and then presses Back.
    auto* poll = new QTimer(screen.get());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, screen.get(), [&, poll] {
        TfrmContinuo* live = screen->frmContinuo.get();
        if (live == nullptr || live->state() != LiveScreen::State::Running ||
            !live->ReaderRunning())
            return;
        poll->stop();
        streamed = true;
        // The diagnosis screen's reader must be stopped while the live screen's reader streams.
        EXPECT_FALSE(screen->ReaderRunning());
        ASSERT_EQ(live->ParamCount(), 3);
        // The ticked rows of the list with limits come first, in row order, then the ticked row of
        // the other list.
        EXPECT_EQ(live->Param(0).codigo, 1);
        EXPECT_EQ(live->Param(0).liminf, 0.0);
        EXPECT_EQ(live->Param(0).limsup, 7000.0);
        EXPECT_EQ(live->Param(1).titulo, vgTitle);
        EXPECT_EQ(live->Param(1).codigo, 2);
        EXPECT_EQ(live->Param(1).liminf, -40.0);
        EXPECT_EQ(live->Param(1).limsup, 150.0);
        EXPECT_TRUE(live->Param(1).visualGraph);
        EXPECT_EQ(live->Param(2).titulo, svgTitle);
        EXPECT_FALSE(live->Param(2).visualGraph);
        EXPECT_EQ(live->lblSistema->text(), screen->lblSistema->text());
        live->btnBack->click();
    });
    poll->start();
    screen->btnContinuo->click();
    EXPECT_TRUE(streamed) << Said();
    EXPECT_TRUE(screen->ReaderRunning());
    bool logged = false;
    for (const auto& [function, aux] : LogRows())
        logged = logged || function == 2000;
    EXPECT_TRUE(logged);
    // The session goes on: a probe after the return is answered, and the reader has read the
    // answer (the probes' count is cleared).
    const int probes = CountRequests(reqKeepAlive);
    ASSERT_TRUE(SpinUntil([&] {
        return CountRequests(reqKeepAlive) > probes && KeepAlive.TimeoutCount() == 0;
    })) << Said();
    EXPECT_TRUE(screen->ReaderRunning());
    EXPECT_EQ(screen->state(), TfrmDiag::State::Running);
}

TEST_F(LiveLaunch, NothingTickedSaysSoAndTheReaderResumes) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    Tick(screen->LVParamVG, 0); // the select-all row alone hands nothing over
    screen->btnContinuo->click();
    EXPECT_TRUE(presenter.Said(Text("IDS_29"))) << Said();
    EXPECT_TRUE(screen->ReaderRunning());
    // With nothing handed over, no stream is started.
    EXPECT_EQ(CountRequests(reqStartStream), 0);
}

TEST_F(LiveLaunch, LostPortInTheLiveScreenClosesBothScreens) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    Tick(screen->LVParamVG, 1);
    auto* poll = new QTimer(screen.get());
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, screen.get(), [&, poll] {
        TfrmContinuo* live = screen->frmContinuo.get();
        if (live == nullptr || live->state() != LiveScreen::State::Running)
            return;
        poll->stop();
        // Hanging up only once the live screen runs tests a loss during streaming rather than
        // during the start.
        scanner->HangUp();
    });
    poll->start();
    screen->btnContinuo->click();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_FALSE(screen->ReaderRunning());
    // Both readers are stopped and the scanner is no longer held.
    EXPECT_FALSE(ScannerHold::Held());
}

} // namespace
} // namespace livetest
