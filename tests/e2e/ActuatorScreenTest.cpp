// The actuator and adjustment screen against the simulator: the start and its refusal, the
// command buttons, Back and the test's end, the scanner's messages and data requests, a stream
// of many parameters, the link or the scanner lost, and the port search held off.

#include "ActuatorTestSupport.h"

#include "shell/scanner/ScannerDetection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QThread>
#include <QTimer>

namespace actuatortest {
namespace {

using Action = sim::FaultRule::Action;
using Wave = sim::SimParameter::Wave;

sim::Scenario Streaming(int parameters) {
    sim::Scenario s;
    for (int i = 0; i < parameters; ++i)
        s.parameters.push_back(
            Param(static_cast<std::uint16_t>(0x101 + i), 0x21, Wave::Constant, i));
    // Far below the 200 frames a second that the screen's thread handles at most: on a loaded
    // machine a denser stream outruns it, and the acknowledgements and Back's stop wait behind
    // the backlog.
    s.streamIntervalMs = 100;
    return s;
}

std::vector<int> Codes(int n) {
    std::vector<int> out;
    for (int i = 0; i < n; ++i)
        out.push_back(0x101 + i);
    return out;
}

sim::SimReaction Raw(std::uint8_t request, std::uint8_t command, int delayMs) {
    sim::SimReaction r = On(request, command, 0, delayMs);
    r.raw = true;
    r.payload = {0x04, 0xB5};
    return r;
}

// The program's requests among `cmds`, in order, since the session was up.
std::vector<int> Among(const std::vector<int>& sent, std::initializer_list<int> cmds) {
    std::vector<int> out;
    for (int c : sent)
        if (std::find(cmds.begin(), cmds.end(), c) != cmds.end())
            out.push_back(c);
    return out;
}

TEST_F(ActuatorFixture, RefusedActuatorSaysSoAndClosesWithoutStream) {
    sim::Scenario s = Streaming(1);
    s.refusedActuators = {2};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.codigo = 2, .params = Codes(1)});
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_TRUE(presenter.Said(act->Text("IDS_28"))) << Said();
    EXPECT_EQ(CountLive(reqAddParam), 0);
    EXPECT_EQ(CountLive(reqStartStream), 0);
    EXPECT_EQ(CountLive(reqResetContext), 1);
    EXPECT_FALSE(act->ThreadRunning());
    EXPECT_EQ(ScannerHold::Count(), 0);
}

// Two presses of the first button, each once the buttons are enabled again.
struct StartCase {
    const char* name;
    int inicia;
    std::vector<int> sent; // the start and first-button requests, in order
};

void PrintTo(const StartCase& c, std::ostream* os) {
    *os << c.name;
}

class ActuatorStart : public ActuatorFixture, public ::testing::WithParamInterface<StartCase> {};

TEST_P(ActuatorStart, TwoPressesOfTheFirstButton) {
    ASSERT_TRUE(StartSession(Streaming(1))) << Said();
    OpenTest({.inicia = GetParam().inicia, .params = Codes(1)});
    ASSERT_TRUE(WaitRunning()) << Said();
    for (int press = 0; press < 2; ++press) {
        ASSERT_TRUE(SpinUntil([&] { return ButtonsEnabled(); })) << Said();
        act->btnAtua1->click();
    }
    ASSERT_TRUE(SpinUntil([&] { return ButtonsEnabled(); })) << Said();
    // Back's requests go out after whatever the presses sent, and the close waits for their
    // answers: by then the scanner has had everything the presses sent.
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_EQ(Among(LiveRequests(), {reqActuatorStart, reqActuatorButton1}), GetParam().sent)
        << Said();
}

const StartCase kStartCases[] = {
    {"StartsAtOnce", 1, {reqActuatorStart, reqActuatorButton1, reqActuatorButton1}},
    {"FirstPressStarts", 0, {reqActuatorStart, reqActuatorButton1}},
    {"NeverStarts", 2, {}},
};

INSTANTIATE_TEST_SUITE_P(Actuator, ActuatorStart, ::testing::ValuesIn(kStartCases),
                         [](const auto& param) { return std::string(param.param.name); });

// No parameters and only the off command: no rows, one button in the middle, and the start still
// selects the test and starts the stream.
TEST_F(ActuatorFixture, NoParametersAndOnlyTheOffCommand) {
    ASSERT_TRUE(StartSession(Streaming(1))) << Said();
    OpenTest({.on = {}, .off = QStringLiteral("Desliga")});
    EXPECT_EQ(act->height(), 220);
    ASSERT_TRUE(WaitRunning()) << Said();
    ASSERT_EQ(CountLive(reqStartStream), 1) << Said();
    EXPECT_EQ(
        Among(LiveRequests(),
              {reqResetContext, reqActuatorSelect, reqAddParam, reqActuatorStart, reqStartStream}),
        (std::vector<int>{reqResetContext, reqActuatorSelect, reqActuatorStart, reqStartStream}))
        << Said();
    EXPECT_FALSE(act->btnAtua1->isVisible());
    EXPECT_FALSE(act->btnAtua3->isVisible());
    ASSERT_TRUE(act->btnAtua2->isVisible());
    EXPECT_EQ(act->btnAtua2->x(), (act->width() - TfrmAtuadores::kButtonWidth) / 2);
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

TEST_F(ActuatorFixture, ButtonsStayOffUntilTheCommandIsAcknowledged) {
    sim::Scenario s = Streaming(1);
    s.faultRules = {{reqActuatorButton2, Action::Silence, 0, -1}};
    s.faultRules.push_back({reqActuatorButton1, Action::Delay, 0, -1, 300});
    // After the second command, unacknowledged, the scanner signals.
    s.reactions = {On(reqActuatorButton2, ansSignalMessage, 3)};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(WaitRunning()) << Said();
    act->btnAtua1->click();
    EXPECT_FALSE(ButtonsEnabled());
    ASSERT_TRUE(SpinUntil([&] { return ButtonsEnabled(); })) << Said();
    act->btnAtua2->click();
    // The signal shown: the thread has read past where the acknowledgement would have come.
    ASSERT_TRUE(SpinUntil([&] { return !act->pnlMsg->text().isEmpty(); })) << Said();
    EXPECT_FALSE(ButtonsEnabled()); // its acknowledgement never comes
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_EQ(CountLive(reqActuatorExit), 1) << Said();
}

// During the start nothing the user does goes out; once it has run, Escape is Back.
TEST_F(ActuatorFixture, BackAndButtonsWaitForTheStartAndEscapeIsBack) {
    sim::Scenario s = Streaming(3);
    s.faultRules = {{reqAddParam, Action::Delay, 0, -1, 100}};
    ASSERT_TRUE(StartSession(s)) << Said();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    bool pressed = false;
    // The start's waits run timers: the presses come in the middle of it.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (!act || act->state() != TfrmAtuadores::State::Starting || CountLive(reqAddParam) < 1)
            return;
        poll.stop();
        act->btnBack->click();
        act->btnAtua1->click();
        QApplication::sendEvent(act.get(), &escape);
        pressed = true;
    });
    poll.start();
    OpenTest({.inicia = 0, .params = Codes(3)});
    ASSERT_TRUE(WaitRunning()) << Said();
    EXPECT_TRUE(pressed);
    EXPECT_TRUE(act->isVisible());
    // Nothing put off to later: no close on its way.
    EXPECT_FALSE(act->tmrClose->isActive());
    EXPECT_FALSE(act->tmrBackBound->isActive());
    EXPECT_EQ(CountLive(reqStopStream), 0);
    EXPECT_EQ(CountLive(reqActuatorStart), 0);
    QApplication::sendEvent(act.get(), &escape);
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_EQ(CountLive(reqStopStream), 1);
    EXPECT_EQ(CountLive(reqActuatorExit), 1);
    EXPECT_EQ(CountLive(reqActuatorStart), 0) << "the press during the start never started it";
}

// The screen is made once and reused: an actuator after an adjustment asks for data with no
// character class of its own, and starts from a clean state: the adjustment started at once, the
// actuator waits for its first press, which starts it.
TEST_F(ActuatorFixture, ActuatorAfterAnAdjustmentKeepsNothingOfIt) {
    sim::Scenario s = Streaming(1);
    sim::SimReaction data = On(reqActuatorStart, ansDataEntry, 3, 50);
    data.message.dataSize = 2;
    sim::SimReaction signal = On(reqAdjustStart, ansSignalMessage, 3, 50);
    s.reactions = {data, signal};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.atuador = false, .entradaDados = 2, .params = Codes(1)});
    ASSERT_TRUE(WaitRunning()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return !act->pnlMsg->text().isEmpty(); })) << Said();
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
    OpenTest({.inicia = 0, .params = Codes(1)});
    ASSERT_TRUE(WaitRunning()) << Said();
    EXPECT_TRUE(act->pnlMsg->text().isEmpty());
    act->btnAtua1->click();
    ASSERT_TRUE(SpinUntil([&] { return !presenter.dataRequests.empty(); })) << Said();
    EXPECT_EQ(Among(LiveRequests(), {reqActuatorStart, reqActuatorButton1}),
              std::vector<int>{reqActuatorStart})
        << Said();
    EXPECT_EQ(presenter.dataRequests[0].TipoEntradaDados, 0);
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

// Back: the stream stops, the test's end goes out, and the screen closes on the scanner's end,
// on the adjustment's acknowledgement, or at the bound.
struct BackCase {
    const char* name;
    bool atuador;
    std::uint8_t actuatorEnd;
    std::uint8_t exit;
    int endAcks; // the program's acknowledgements of 0x43
};

void PrintTo(const BackCase& c, std::ostream* os) {
    *os << c.name;
}

class ActuatorBack : public ActuatorFixture, public ::testing::WithParamInterface<BackCase> {};

TEST_P(ActuatorBack, EndsTheTestAndCloses) {
    sim::Scenario s = Streaming(1);
    s.actuatorEnd = GetParam().actuatorEnd;
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.atuador = GetParam().atuador, .params = Codes(1)});
    ASSERT_TRUE(WaitRunning()) << Said();
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
    const std::vector<int> sent = LiveRequests();
    EXPECT_EQ(Among(sent, {reqStopStream, reqActuatorExit, reqAdjustExit, reqResetContext}),
              (std::vector<int>{reqResetContext, reqStopStream, GetParam().exit, reqResetContext}))
        << Said();
    EXPECT_EQ(CountAcks(ansActuatorEnd1), GetParam().endAcks);
    EXPECT_FALSE(act->ThreadRunning());
    EXPECT_EQ(ScannerHold::Count(), 0);
}

const BackCase kBackCases[] = {
    {"Adjustment", false, 0x43, reqAdjustExit, 0},
    {"ActuatorEndedByTheScanner", true, 0x43, reqActuatorExit, 1},
    {"ActuatorNeverEnded", true, 0, reqActuatorExit, 0},
};

INSTANTIATE_TEST_SUITE_P(Actuator, ActuatorBack, ::testing::ValuesIn(kBackCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The scanner falls silent during the start, at one of its requests or from the selection on:
// every wait of the start is bounded, so the test still runs after one wait per unanswered
// request, and Back then closes the screen at the latest at its bound.
struct SilentStartCase {
    const char* name;
    int request; // -1: every request
    int skip;    // answered before the silence
    int waits;   // the start's waits that run out
};

void PrintTo(const SilentStartCase& c, std::ostream* os) {
    *os << c.name;
}

class ActuatorSilentStart : public ActuatorFixture,
                            public ::testing::WithParamInterface<SilentStartCase> {};

TEST_P(ActuatorSilentStart, StillRunsAndBackCloses) {
    actTimeouts.ExchangeMs = 300;
    actTimeouts.ResetMs = 300;
    actTimeouts.BackBoundMs = 500;
    // Far later than the bound: only Back's bound can close a scanner silent throughout.
    KeepAlive.SetTimeout(60.0);
    ASSERT_TRUE(StartSession(Streaming(2))) << Said();
    scanner->AddFaultRule({GetParam().request, Action::Silence, GetParam().skip, -1});
    serial.SetTrafficSink(&traffic);
    serial.SetDebug(true);
    OpenTest({.params = Codes(2)});
    ASSERT_TRUE(WaitRunning()) << Said();
    // Five waits at most: the context reset, the selection, two parameters and the start; each
    // one asked for the start's bound, no longer.
    EXPECT_EQ(act->WaitsRunOut(), GetParam().waits) << Said();
    EXPECT_EQ(traffic.TimeOuts(),
              std::vector<int>(static_cast<std::size_t>(GetParam().waits), actTimeouts.ExchangeMs))
        << Said();
    EXPECT_EQ(CountLive(reqStartStream), 1) << Said();
    act->btnBack->click();
    EXPECT_TRUE(act->tmrBackBound->isActive());
    EXPECT_EQ(act->tmrBackBound->interval(), actTimeouts.BackBoundMs);
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_FALSE(act->ThreadRunning());
    EXPECT_EQ(ScannerHold::Count(), 0);
}

const SilentStartCase kSilentStartCases[] = {
    {"ContextReset", reqResetContext, 0, 1}, {"Selection", reqActuatorSelect, 0, 1},
    {"AddedParameters", reqAddParam, 0, 2},  {"StartRequest", reqActuatorStart, 0, 1},
    {"FromTheSelectionOn", -1, 1, 4},
};

INSTANTIATE_TEST_SUITE_P(Actuator, ActuatorSilentStart, ::testing::ValuesIn(kSilentStartCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The port is lost and Back is pressed before the close the thread asked for: the screen closes
// at once, whether the thread's notice had reached it or was still on its way.
class ActuatorBackOnAClosedPort : public ActuatorFixture,
                                  public ::testing::WithParamInterface<bool> {};

TEST_P(ActuatorBackOnAClosedPort, ClosesAtOnce) {
    const bool noticeTaken = GetParam();
    // No values and no probes: the thread makes no call to the screen, so it can end while the
    // screen takes no events, and it writes nothing after the start.
    KeepAlive.SetTimeout(60.0);
    ASSERT_TRUE(StartSession(Streaming(1))) << Said();
    // Far longer than the wait for the close below.
    actTimeouts.CloseDelayMs = 60000;
    actTimeouts.BackBoundMs = 60000;
    OpenTest({});
    ASSERT_TRUE(WaitRunning()) << Said();
    const std::vector<int> sent = LiveRequests();
    serial.Close(); // what the USB removal handler does
    if (noticeTaken) {
        ASSERT_TRUE(SpinUntil([&] { return act->tmrClose->isActive(); }));
    } else {
        // No events meanwhile: the thread's notice waits in the queue.
        QElapsedTimer t;
        t.start();
        while (act->ThreadRunning() && t.elapsed() < 10000)
            QThread::msleep(1);
        ASSERT_FALSE(act->ThreadRunning());
    }
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed(10000)) << Said();
    EXPECT_EQ(LiveRequestsOnceLetGo(), sent) << Said();
    EXPECT_EQ(ScannerHold::Count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Actuator, ActuatorBackOnAClosedPort, ::testing::Bool(),
                         [](const auto& param) {
                             return std::string(param.param ? "AfterTheThreadsNotice"
                                                            : "BeforeTheThreadsNotice");
                         });

// A data request during an adjustment: the answer's bytes after the model code.
struct DataCase {
    const char* name;
    int size; // the size the scanner asks for; -1: a frame too short for its fields
    std::deque<DataEntryResult> typed;
    int prompted; // the length the dialog was asked for; -1: no dialog
    sim::Bytes answer;
};

void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.name;
}

class AdjustmentData : public ActuatorFixture, public ::testing::WithParamInterface<DataCase> {};

TEST_P(AdjustmentData, AnswersWhatWasTyped) {
    const DataCase& c = GetParam();
    sim::Scenario s = Streaming(1);
    sim::SimReaction r = On(reqAdjustStart, ansDataEntry, 3, 50);
    if (c.size < 0) {
        r.raw = true;
        r.payload = {0x04, 0xB5};
    } else {
        r.message.dataSize = static_cast<std::uint8_t>(c.size);
    }
    s.reactions = {r};
    ASSERT_TRUE(StartSession(s)) << Said();
    presenter.dataEntries = c.typed;
    OpenTest({.atuador = false, .entradaDados = 2, .params = Codes(1)});
    ASSERT_TRUE(WaitRunning()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return !scanner->State().dataEntries.empty(); })) << Said();
    EXPECT_EQ(CountAcks(ansDataEntry), 1);
    if (c.prompted < 0) {
        EXPECT_TRUE(presenter.dataRequests.empty());
    } else {
        ASSERT_EQ(presenter.dataRequests.size(), 1u);
        EXPECT_EQ(presenter.dataRequests[0].Msg, QStringLiteral("Acelere o motor até 3000 rpm"));
        EXPECT_EQ(presenter.dataRequests[0].TamanhoDados, c.prompted);
        EXPECT_EQ(presenter.dataRequests[0].TipoEntradaDados, 2);
    }
    const sim::Bytes sent = scanner->State().dataEntries[0];
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sim::Bytes(sent.begin() + 2, sent.end()), c.answer);
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

const DataCase kDataCases[] = {
    {"Typed", 4, {{1, QStringLiteral("12AB")}}, 4, {0x04, 0x49, 0x50, 0x65, 0x66}},
    {"Cancelled", 4, {{2, QString()}}, 4, {0x00}},
    {"LongerThanAFrameHolds", 255, {{2, QString()}}, 251, {0x00}},
    {"ShortFrame", -1, {}, -1, {0x00}},
};

INSTANTIATE_TEST_SUITE_P(Actuator, AdjustmentData, ::testing::ValuesIn(kDataCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ActuatorFixture, TimedMessageOfTimeZeroStaysUntilRemoved) {
    sim::Scenario s = Streaming(1);
    sim::SimReaction timed = On(reqStartStream, ansTimedMessage, 4, 50);
    timed.message.time = 0;
    s.reactions = {timed, On(reqStartStream, ansRemoveMessages, 0, 600)};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(SpinUntil([&] { return act->DiagMsgForm; })) << Said();
    EXPECT_EQ(presenter.windows.back().msg, QStringLiteral("Aguarde o fim do teste"));
    // No time runs for it: only the removal takes it down.
    EXPECT_FALSE(act->FechaMsg->isActive());
    ASSERT_TRUE(SpinUntil([&] { return !act->DiagMsgForm; })) << Said();
    EXPECT_TRUE(SpinUntil([&] { return CountAcks(ansRemoveMessages) == 1; }));
    EXPECT_EQ(CountAcks(ansTimedMessage), 1);
}

TEST_F(ActuatorFixture, SignalBlinksAndWindowsReplaceEachOther) {
    sim::Scenario s = Streaming(1);
    sim::SimReaction timed = On(reqStartStream, ansTimedMessage, 4, 200);
    timed.message.time = 150;
    s.reactions = {On(reqStartStream, ansSignalMessage, 3, 50),
                   On(reqStartStream, ansMessage46, 2, 50), timed};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(SpinUntil([&] { return CountAcks(ansTimedMessage) == 1; })) << Said();
    // The timed window's time has run out, and the signal has blinked its last.
    ASSERT_TRUE(SpinUntil([&] { return !act->DiagMsgForm && !act->Blink->isActive(); })) << Said();
    EXPECT_EQ(act->pnlMsg->text(), QStringLiteral("Acelere o motor até 3000 rpm"));
    EXPECT_EQ(CountAcks(ansSignalMessage), 1);
    EXPECT_EQ(CountAcks(ansMessage46), 0);
    ASSERT_EQ(presenter.windows.size(), 3u) << Said(); // the start's wait window first
    EXPECT_EQ(presenter.windows[1].msg, QStringLiteral("Ligue a ignição"));
    EXPECT_EQ(presenter.windows[1].caption, act->Text("IDS_0"));
    EXPECT_EQ(presenter.windows[2].msg, QStringLiteral("Aguarde o fim do teste"));
    EXPECT_EQ(presenter.liveBefore[2], 0); // the 0x46 window went before the timed one came
    EXPECT_EQ(presenter.LiveWindows(), 0);
}

// A window that replaces a timed one before its time has run out goes when that time runs out,
// unless it is a timed one itself: then its own time counts, and a time of 0 keeps it up.
constexpr int kFirstTimeMs = 600;

struct ReplacedCase {
    const char* name;
    std::uint8_t command; // the replacing window
    int time;             // its time, when it is a timed one
    int runningMs;        // the time that runs for it once it is up; 0: none
};

void PrintTo(const ReplacedCase& c, std::ostream* os) {
    *os << c.name;
}

class ActuatorTimedWindow : public ActuatorFixture,
                            public ::testing::WithParamInterface<ReplacedCase> {};

TEST_P(ActuatorTimedWindow, ReplacedBeforeItsTimeRanOut) {
    const ReplacedCase& c = GetParam();
    sim::Scenario s = Streaming(1);
    sim::SimReaction first = On(reqStartStream, ansTimedMessage, 4, 50);
    first.message.time = kFirstTimeMs;
    // Soon after the first, far within its time.
    sim::SimReaction second = On(reqStartStream, c.command, 2, 20);
    second.message.time = static_cast<std::uint16_t>(c.time);
    s.reactions = {first, second};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.params = Codes(1)});
    // The start's wait window, the first window, then the second in its place.
    ASSERT_TRUE(SpinUntil([&] { return presenter.windows.size() >= 3; })) << Said();
    ASSERT_EQ(presenter.windows.size(), 3u) << Said();
    EXPECT_EQ(presenter.windows[2].msg, QStringLiteral("Ligue a ignição"));
    ASSERT_TRUE(act->DiagMsgForm);
    // Which time runs for it: the first window's, its own, or none.
    EXPECT_EQ(act->FechaMsg->isActive(), c.runningMs > 0);
    if (c.runningMs > 0) {
        EXPECT_EQ(act->FechaMsg->interval(), c.runningMs);
        EXPECT_TRUE(SpinUntil([&] { return act->DiagMsgForm.isNull(); })) << "gone at that time";
    }
    EXPECT_EQ(CountAcks(ansRemoveMessages), 0);
}

const ReplacedCase kReplacedCases[] = {
    {"ByAnUntimedWindow", ansMessage46, 0, kFirstTimeMs},
    {"ByATimedWindow", ansTimedMessage, 1200, 1200},
    {"ByATimedWindowOfTimeZero", ansTimedMessage, 0, 0},
};

INSTANTIATE_TEST_SUITE_P(Actuator, ActuatorTimedWindow, ::testing::ValuesIn(kReplacedCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The screen closes while a timed window's time runs: that time does not close the window of
// the next showing.
TEST_F(ActuatorFixture, TimedWindowOfAnEarlierShowingLeavesTheNextOnesAlone) {
    constexpr int kTimeMs = 4000;
    sim::Scenario s = Streaming(1);
    sim::SimReaction timed = On(reqStartStream, ansTimedMessage, 4, 50);
    timed.nth = 1;
    timed.message.time = kTimeMs;
    sim::SimReaction window = On(reqStartStream, ansMessage46, 2, 50);
    window.nth = 2;
    s.reactions = {timed, window};
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(SpinUntil([&] { return act->DiagMsgForm; })) << Said();
    ASSERT_TRUE(act->FechaMsg->isActive());
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
    // Its time has gone with the screen that showed it.
    EXPECT_FALSE(act->FechaMsg->isActive());
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(SpinUntil([&] { return act->DiagMsgForm; })) << Said();
    EXPECT_EQ(presenter.windows.back().msg, QStringLiteral("Ligue a ignição"));
    // No time runs for the untimed window of the next showing.
    EXPECT_FALSE(act->FechaMsg->isActive());
    EXPECT_TRUE(act->DiagMsgForm);
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

TEST_F(ActuatorFixture, MessagesInPortugueseAnsweredByTheirButtons) {
    settings->setIdioma(3);
    sim::Scenario s = Streaming(1);
    sim::SimReaction two = On(reqStartStream, ansMessage, 5, 50);
    two.message.button1 = 10;
    two.message.button2 = 11;
    sim::SimReaction one = On(reqStartStream, ansMessage, 5, 100);
    one.message.button1 = 12;
    one.message.button2 = 999;
    sim::SimReaction none = On(reqStartStream, ansMessage, 2, 100);
    none.message.button1 = 998;
    none.message.button2 = 999;
    s.reactions = {two, one, none};
    ASSERT_TRUE(StartSession(s)) << Said();
    presenter.buttons = {2, 0};
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(SpinUntil([&] { return CountAcks(ansMessage) == 3 && act->DiagMsgForm; }))
        << Said();
    EXPECT_EQ(scanner->State().messageAnswers, (std::vector<std::uint16_t>{11, 12}));
    ASSERT_EQ(presenter.messages.size(), 2u) << Said();
    EXPECT_EQ(presenter.messages[0].Caption, QStringLiteral("Mensagem"));
    EXPECT_EQ(presenter.messages[0].Msg, QStringLiteral("A marcha lenta está estável?"));
    EXPECT_EQ(presenter.messages[0].Buttons,
              (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
    EXPECT_EQ(presenter.windows.back().msg, QStringLiteral("Ligue a ignição"));
    EXPECT_EQ(act->Text("IDS_0"), QStringLiteral("Attention"));
}

// The scanner is unplugged while the screen asks a question for the thread: the thread, waiting
// for that call, still ends, and the screen closes without a deadlock.
TEST_F(ActuatorFixture, RemovalDuringAMessageClosesWithoutDeadlock) {
    sim::Scenario s = Streaming(1);
    sim::SimReaction two = On(reqStartStream, ansMessage, 5, 50);
    two.message.button1 = 10;
    two.message.button2 = 11;
    s.reactions = {two};
    ASSERT_TRUE(StartSession(s)) << Said();
    bool removed = false;
    presenter.whileShown = [&](const MessageRequest&) {
        serial.Close(); // what the USB removal handler does
        removed = true;
    };
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_TRUE(removed);
    EXPECT_FALSE(act->ThreadRunning());
    EXPECT_EQ(ScannerHold::Count(), 0);
}

// The scanner ends the test and asks a question at once: the close waits for the answer.
TEST_F(ActuatorFixture, EndFollowedByAQuestionClosesAfterTheAnswer) {
    sim::Scenario s = Streaming(1);
    sim::SimReaction question = On(reqStartStream, ansMessage, 5, 20);
    question.message.button1 = 10;
    question.message.button2 = 11;
    question.delayMs = 0;
    s.reactions = {Raw(reqStartStream, ansActuatorEnd1, 100), question};
    ASSERT_TRUE(StartSession(s)) << Said();
    actTimeouts.CloseDelayMs = 300;
    bool asked = false;
    int closeTicks = 0;
    presenter.whileShown = [&](const MessageRequest&) {
        asked = true;
        EXPECT_TRUE(SpinUntil([&] { return closeTicks > 0; })) << "the close timer fires meanwhile";
    };
    presenter.buttons = {1};
    OpenTest({.params = Codes(1)});
    QObject::connect(act->tmrClose, &QTimer::timeout, act.get(), [&] { ++closeTicks; });
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_TRUE(asked);
    EXPECT_EQ(scanner->State().messageAnswers, (std::vector<std::uint16_t>{10}));
    EXPECT_EQ(CountAcks(ansActuatorEnd1), 1);
    EXPECT_EQ(LiveRequests().back(), reqResetContext) << Said();
}

TEST_F(ActuatorFixture, ElevenParametersStreamWhileButtonsArePressed) {
    sim::Scenario s = Streaming(11);
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.params = Codes(11), .area = QRect(0, 0, 1920, 1080)});
    EXPECT_EQ(act->height(), 770);
    ASSERT_TRUE(WaitRunning()) << Said();
    // Each press once the buttons are on again, its command acknowledged in the stream.
    constexpr int kPresses = 5;
    for (int press = 0; press < kPresses; ++press) {
        ASSERT_TRUE(SpinUntil([&] { return ButtonsEnabled(); })) << press << Said();
        act->btnAtua2->click();
    }
    ASSERT_TRUE(SpinUntil([&] { return ButtonsEnabled(); })) << Said();
    EXPECT_EQ(CountLive(reqAddParam), 11);
    EXPECT_EQ(CountLive(reqActuatorButton2), kPresses);
    const auto allShown = [&] {
        for (int row = 0; row < TfrmAtuadores::kRows; ++row)
            if (Value(row).isEmpty())
                return false;
        return true;
    };
    EXPECT_TRUE(SpinUntil(allShown)) << Said();
    for (int row = 0; row < TfrmAtuadores::kRows; ++row)
        EXPECT_EQ(Value(row), QString::asprintf("%2.1f", double(row))) << row;
    for (const auto& e : scanner->transcript().Entries())
        EXPECT_NE(e.kind, sim::TranscriptEntry::Kind::BadFrame);
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

// Losing the link or the scanner: a dialog, the port closed, the screen closed, nothing sent.
struct LossCase {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    const char* said;
    int probes;
    double keepAliveSec; // probes only where the loss is the scanner's silence
};

void PrintTo(const LossCase& c, std::ostream* os) {
    *os << c.name;
}

class ActuatorLoss : public ActuatorFixture, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ActuatorLoss, ClosesAndSendsNothingMore) {
    sim::Scenario s = Streaming(1);
    GetParam().scenario(s);
    KeepAlive.SetTimeout(GetParam().keepAliveSec);
    ASSERT_TRUE(StartSession(s)) << Said();
    OpenTest({.params = GetParam().probes > 0 ? std::vector<int>{} : Codes(1)});
    ASSERT_TRUE(WaitActClosed()) << Said();
    EXPECT_TRUE(presenter.Said(act->Text(GetParam().said))) << Said();
    EXPECT_FALSE(serial.Connected());
    // After the stream's start, up to the close and after it: the probes and nothing else.
    const std::vector<int> sent = LiveRequestsOnceLetGo();
    EXPECT_EQ(Count(sent, reqKeepAlive), GetParam().probes) << Said();
    EXPECT_NE(sent.back(), reqResetContext);
    const auto start = std::find(sent.rbegin(), sent.rend(), reqStartStream);
    ASSERT_NE(start, sent.rend()) << Said();
    EXPECT_TRUE(std::all_of(sent.rbegin(), start, [](int c) { return c == reqKeepAlive; }))
        << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(ScannerHold::Count(), 0);
}

const LossCase kLossCases[] = {
    {"LinkInactive",
     [](sim::Scenario& s) { s.reactions = {Raw(reqStartStream, ansLinkInactive, 200)}; }, "IDS_5",
     0, 60.0},
    {"SilentScanner",
     [](sim::Scenario& s) {
         s.faultRules = {{reqKeepAlive, Action::Silence, 0, -1}};
     },
     "IDS_33", 3, 0.3},
};

INSTANTIATE_TEST_SUITE_P(Actuator, ActuatorLoss, ::testing::ValuesIn(kLossCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(ActuatorFixture, ScannerArrivalDuringTheTestSendsNothing) {
    ASSERT_TRUE(StartSession(Streaming(1))) << Said();
    ScannerDetection detection(serial, frame, *settings, lang->siLangDispatcher);
    detection.Timeouts.RetryMs = 20;
    detection.Timeouts.SettleMs = 20;
    detection.Timeouts.AnswerMs = 800;
    const QString port = QString::fromStdString(scanner->SlavePath());
    detection.ListPorts = [port] { return QStringList{port}; };
    OpenTest({.params = Codes(1)});
    ASSERT_TRUE(WaitRunning()) << Said();
    const int resets = CountRequests(reqReset), identifications = CountRequests(reqIdentify);
    detection.USBIn();
    // The port search's attempt has come and been put off: it started no identification.
    ASSERT_TRUE(SpinUntil([&] { return !detection.TmrRead()->isActive(); })) << Said();
    EXPECT_FALSE(detection.Busy());
    EXPECT_EQ(CountRequests(reqReset), resets) << Said();
    EXPECT_EQ(CountRequests(reqIdentify), identifications);
    EXPECT_TRUE(act->ThreadRunning());
    act->btnBack->click();
    ASSERT_TRUE(WaitActClosed()) << Said();
}

} // namespace
} // namespace actuatortest
