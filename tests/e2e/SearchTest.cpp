// The automatic search against the simulator: the start, the steps per system, listening, the
// results, every bound and every way to end it.

#include "SearchTestSupport.h"

#include "link/FrameCommands.h"
#include "search/SearchOpener.h"
#include "shell/scanner/ScannerDetection.h"
#include "ui/ShellGlobals.h"
#include "ui/TfrmTop.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

namespace searchtest {
namespace {

using Action = sim::FaultRule::Action;

// Builds a scripted simulator event that sends command cmd unasked, afterMs milliseconds after the
// link starts; callers fill payload when the command carries data, as UnaskedFaultsEnd does with
// {0, 0}.
sim::SimEvent Event(std::uint8_t cmd, int afterMs) {
    sim::SimEvent e;
    e.command = cmd;
    e.afterLinkMs = afterMs;
    return e;
}

// Builds a scanner message (ansMessage) sent afterMs after the link starts, with message number
// msg and the two button values b1 and b2. ScannerMessagesAreAnsweredByTheTable checks the answer
// that goes back for each one.
sim::SimMessage Message(int afterMs, std::uint16_t msg, std::uint16_t b1, std::uint16_t b2) {
    sim::SimMessage m;
    m.command = ansMessage;
    m.afterLinkMs = afterMs;
    m.message = msg;
    m.button1 = b1;
    m.button2 = b2;
    return m;
}

// Rule that leaves a request unanswered. skip lets that many matching requests be answered first,
// so Silence(reqReset, 1) keeps the opening reset answered and silences the ones after a system.
// answer narrows the silence to one answer of a request; by default it is the whole answer.
sim::FaultRule Silence(int request, int skip = 0, int answer = sim::FaultRule::kWholeAnswer) {
    sim::FaultRule r;
    r.request = request;
    r.action = Action::Silence;
    r.skip = skip;
    r.times = -1;
    r.answer = answer;
    return r;
}

// The control unit never ends its faults: listening lasts until its bound (the probes are
// answered all the while).
sim::FaultRule EndlessFaults() {
    return Silence(reqReadFaults);
}

// The confirmation's second button declines it. The screen closes before any request, the port
// stays shut and the scanner is not held.
TEST_F(SearchFixture, DeclinedConfirmationSendsNothing) {
    StartScanner();
    presenter.buttons = {2};
    OpenSearch(Polo());
    ASSERT_TRUE(SearchClosed()) << Said();
    EXPECT_TRUE(Requests().empty()) << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(ScannerHold::Held());
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_EQ(presenter.messages[0].Msg, QStringLiteral("Deseja iniciar a busca automática?"));
    EXPECT_EQ(presenter.messages[0].Buttons, QStringList({LangText(QStringLiteral("IDS_27")),
                                                          LangText(QStringLiteral("IDS_291"))}));
}

// What a system-kind tile's request opens: the search screen, modal, for the chosen entry; the
// call returns once the user has left it.
TEST_F(SearchFixture, OpenerShowsTheChosenEntryModally) {
    // Without a scanner started here, no port is used, because the confirmation is declined before
    // anything is sent.
    StartScanner();
    // OpenBuscaAutomatica works through the global Serial and Frame, so they point at the
    // fixture's objects for the call. They are put back before any assertion, so a failure cannot
    // leave them aimed at objects the fixture destroys.
    TSerial* const oldSerial = Serial;
    TFrame* const oldFrame = Frame;
    Serial = &serial;
    Frame = &frame;
    const QList<TBuscaAutomatica> entries = {Polo({102}), Polo({104})};
    QWidget parent;
    bool shown = false;
    QList<int> shownSystems;
    presenter.buttons = {2};
    // Runs while the confirmation is on screen, which is the only moment the search screen is the
    // active modal widget. The test records there whether it was shown and which entry it holds.
    presenter.whileShown = [&](const MessageRequest&) {
        if (const auto* opened = qobject_cast<TfrmDiag2*>(QApplication::activeModalWidget())) {
            shown = opened->isVisible();
            shownSystems = opened->BuscasAutomaticas.value(opened->id_sis).id_sistema;
        }
    };
    // Index 1 picks Polo({104}), so the screen must hold the systems {104}. The call returns only
    // after the declined confirmation has closed the screen, hence no active modal widget
    // afterwards.
    OpenBuscaAutomatica(&parent, entries, 1);
    Serial = oldSerial;
    Frame = oldFrame;
    EXPECT_EQ(presenter.messages.size(), 1u) << Said();
    EXPECT_TRUE(shown) << "no modal search screen while it asked";
    EXPECT_EQ(shownSystems, QList<int>({104}));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_TRUE(Requests().empty()) << Said();
    EXPECT_FALSE(ScannerHold::Held());
}

TEST_F(SearchFixture, EntryThatCannotBeSearchedIsRefusedBeforeAnything) {
    StartScanner();
    TBuscaAutomatica shortNames = Polo();
    // One name fewer than Polo() gives, so the names no longer match its systems.
    shortNames.sistema.removeLast();
    // Three refusals, each on a fresh screen: index 0 on the shortened entry, index 1 past the end
    // of a one-entry list, and -1. None may show a message or send a request.
    for (int index : {0, 1, -1}) {
        search = std::make_unique<TfrmDiag2>(serial, frame);
        search->Timeouts = searchTimeouts;
        search->BuscasAutomaticas = {index == 0 ? shortNames : Polo()};
        search->id_sis = index;
        search->show();
        ASSERT_TRUE(SearchClosed()) << index;
    }
    EXPECT_TRUE(presenter.messages.empty()) << Said();
    EXPECT_TRUE(Requests().empty()) << Said();
    EXPECT_FALSE(ScannerHold::Held());
}

TEST_F(SearchFixture, EmptySystemListResetsIdentifiesAndClosesThePort) {
    StartScanner();
    // An empty system list still sends the opening reset and identify, then closes the port with
    // no panels.
    ASSERT_TRUE(RunSearch(Polo({}))) << Said();
    EXPECT_EQ(Requests(), std::vector<int>({reqReset, reqIdentify})) << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(search->PanelCount(), 0);
    EXPECT_FALSE(search->frmDiagStatus->isVisible());
    EXPECT_FALSE(search->isHidden()); // the screen stays until the user leaves
    EXPECT_FALSE(ScannerHold::Held());
}

TEST_F(SearchFixture, PortAlreadyOpenIsUsedAsItIs) {
    StartScanner();
    // The port is opened before the search. The test checks that no window reports on it and that
    // only one reset goes out.
    ASSERT_TRUE(serial.Open(QString::fromStdString(scanner->SlavePath())));
    ASSERT_TRUE(RunSearch(Polo({}))) << Said();
    EXPECT_TRUE(presenter.windows.empty()) << Said();
    EXPECT_EQ(CountRequests(reqReset), 1);
}

TEST_F(SearchFixture, NoPortAndNoBluetoothPortEndAfterOneTry) {
    // No StartScanner here and no Bluetooth port, so the single try fails.
    settings->setBTCommPort(QString());
    OpenSearch(Polo());
    ASSERT_TRUE(SearchClosed()) << Said();
    ASSERT_GE(presenter.windows.size(), 2u) << Said();
    // The first window carries "0)" after the IDS_292 text, and the second is the IDS_293 text.
    EXPECT_EQ(presenter.windows[0].msg, LangText(QStringLiteral("IDS_292")) + QStringLiteral("0)"));
    EXPECT_EQ(presenter.windows[1].msg, LangText(QStringLiteral("IDS_293")));
    EXPECT_EQ(search->PanelCount(), 0);
}

// One firmware gate case. When both keys are null the search must pass the gate and run; otherwise
// the screen closes after showing that text.
struct GateCase {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    const char* sharedKey; // a shared text shown before the screen closes
    const char* ownKey;    // or one of the search's own
};

class FirmwareGate : public SearchFixture, public ::testing::WithParamInterface<GateCase> {};

TEST_P(FirmwareGate, RefusesOldOrSilentScanners) {
    sim::Scenario s;
    GetParam().scenario(s);
    StartScanner(std::move(s));
    OpenSearch(Polo({104}));
    // A case with no refusal text must get through the gate: the search ends and the control unit
    // answers.
    if (GetParam().sharedKey == nullptr && GetParam().ownKey == nullptr) {
        ASSERT_TRUE(Ended()) << Said();
        EXPECT_TRUE(Answered(0)) << Said();
        return;
    }
    ASSERT_TRUE(SearchClosed()) << Said();
    // A shared key is looked up through LangText, and the search's own key through SText.
    const QString text = GetParam().sharedKey ? LangText(QString::fromLatin1(GetParam().sharedKey))
                                              : SText(GetParam().ownKey);
    EXPECT_TRUE(presenter.Said(text)) << Said();
    // A refusal comes before any adapter programming and leaves the port closed.
    EXPECT_EQ(CountRequests(reqProgramAdapterEx), 0);
    EXPECT_FALSE(serial.Connected());
}

// 0x2FF and 0x300 bound the firmware check from both sides: one below is refused with IDS_127, and
// 0x300 itself passes.
const GateCase kGateCases[] = {
    {"TooOld", [](sim::Scenario& s) { s.identity.firmware = 0x2FF; }, nullptr, "IDS_127"},
    {"JustNewEnough", [](sim::Scenario& s) { s.identity.firmware = 0x300; }, nullptr, nullptr},
    {"SilentIdentity", [](sim::Scenario& s) { s.faultRules = {Silence(reqIdentify)}; }, "IDS_293",
     nullptr},
    {"FirstResetUnanswered", [](sim::Scenario& s) { s.faultRules = {Silence(reqReset)}; }, nullptr,
     "IDS_81"},
};

INSTANTIATE_TEST_SUITE_P(Search, FirmwareGate, ::testing::ValuesIn(kGateCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SearchFixture, AnsweredSystemsShowIdentityAndFaults) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(RunSearch(Polo())) << Said();
    // Per system: adapter, programme (its load acknowledged), version, model, link, identity,
    // faults, then a reset.
    const std::vector<int> perSystem = {0x61, 0xB3, 0x55, 0x0F, 0x11, 0x12, 0x14, 0x13, 0x74};
    // The opening reset and identify, as in EmptySystemListResetsIdentifiesAndClosesThePort, then
    // the nine per-system requests twice: 2 + 9 × 2 = 20 requests.
    std::vector<int> expected = {0x74, 0x72};
    for (int i = 0; i < 2; ++i)
        expected.insert(expected.end(), perSystem.begin(), perSystem.end());
    std::vector<int> sent = Requests();
    std::erase(sent, reqKeepAlive); // probes depend on the timing
    EXPECT_EQ(sent, expected) << Said();
    // The programme's folder is its system code: the scanner finds it.
    ASSERT_EQ(Payloads(reqFileRun).size(), 2u);
    // The reqFileRun payload starts with the system code, low byte first. For system 104 the first
    // two bytes are 0x68 and 0x00, and 0x68 | (0x00 << 8) = 104.
    EXPECT_EQ(Payloads(reqFileRun)[1][0] | (Payloads(reqFileRun)[1][1] << 8), 104);
    ASSERT_EQ(scanner->State().adapterProgrammings.size(), 2u);
    // These programming bytes are what the first panel line shows in hex after "MX": 03 01 05 06
    // 00 becomes "MX0301050600".
    EXPECT_EQ(scanner->State().adapterProgrammings[0], sim::Bytes({0x03, 0x01, 0x05, 0x06, 0x00}));

    ASSERT_EQ(search->PanelCount(), 2);
    EXPECT_TRUE(Answered(0));
    EXPECT_TRUE(Answered(1));
    EXPECT_EQ(Lines(0), QStringList({QStringLiteral("MX0301050600"),
                                     QStringLiteral("UCE 0261S04521 1037383736")}));
    EXPECT_EQ(Lines(1),
              QStringList({QStringLiteral("MX0301050600"), QStringLiteral("UCE 09G927750 AISIN")}));
    const QStringList faults = FaultTree(0);
    // One header row plus the three faults of system 102, so four rows; each fault row has the
    // form "code - text".
    ASSERT_EQ(faults.size(), 4) << faults.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(faults[0], QStringLiteral("FALHAS: 3 falha(s) encontrada(s)!"));
    EXPECT_TRUE(faults[1].contains(QStringLiteral(" - ")));
    EXPECT_EQ(FaultTree(1), QStringList({QStringLiteral("FALHAS: Não foram encontradas!")}));
    // Each fault described is logged.
    int logged = 0;
    for (const auto& row : LogRows())
        logged += row.first == 1050;
    EXPECT_EQ(logged, 3);
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(search->frmDiagStatus->isVisible());
    EXPECT_EQ(search->Panel(0)->id_sistema, 102);
    EXPECT_EQ(search->Panel(0)->codigoModeloDiag, 3201);
    EXPECT_EQ(search->Panel(0)->otto_ou_diesel, QStringLiteral("OTTO"));
    EXPECT_EQ(search->Panel(1)->titulo, QStringLiteral("Volkswagen > Polo > 200 TSI"));
}

TEST_F(SearchFixture, SystemsThatCannotBeSearchedSayWhy) {
    StartScanner();
    // 103: adapter 6 needs no file but has no programming string; 102 of model 102 asks a
    // question; 107 of model 102 needs an adapter file.
    struct Case {
        int modelo;
        QList<int> systems;
        QStringList lines;
    };
    const QString incompatible = QStringLiteral("Atenção, adaptador não compatível !");
    const QString unsupported =
        QStringLiteral("Atenção, sistema não suportado na busca automática !");
    // Model 103 with system 101 gives one incompatible panel. Model 102 with {102, 107} gives an
    // unsupported panel and then an incompatible one. No case may program an adapter or run a
    // file.
    const Case cases[] = {{103, {101}, {incompatible}},
                          {102, {102, 107}, {unsupported, incompatible}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(RunSearch(Model(c.modelo, c.systems))) << Said();
        ASSERT_EQ(search->PanelCount(), c.systems.size());
        for (int i = 0; i < c.systems.size(); ++i) {
            EXPECT_EQ(Lines(i), QStringList({c.lines[i]})) << c.modelo;
            EXPECT_FALSE(Answered(i));
        }
        // The screen is dropped so the next case runs on a fresh one.
        search.reset();
    }
    EXPECT_EQ(CountRequests(reqProgramAdapterEx), 0) << Said();
    EXPECT_EQ(CountRequests(reqFileRun), 0);
}

TEST_F(SearchFixture, RefusedProgrammeGoesStraightToTheNextSystem) {
    sim::Scenario s;
    // System 102 refuses its programme. The panel shows the programming line and IDS_118, and
    // system 104 is still searched.
    s.systems[102].programmeAccepted = false;
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo())) << Said();
    EXPECT_EQ(Lines(0), QStringList({QStringLiteral("MX0301050600"), SText("IDS_118")}));
    EXPECT_TRUE(Answered(1));
    // After the refusal: no acknowledgement, no reset, the next adapter programming.
    const std::vector<int> sent = Requests();
    // The request right after the refused reqFileRun must be the next system's adapter
    // programming, not an acknowledgement or a reset.
    const auto b3 = std::find(sent.begin(), sent.end(), reqFileRun);
    ASSERT_NE(b3, sent.end());
    ASSERT_NE(b3 + 1, sent.end());
    EXPECT_EQ(*(b3 + 1), reqProgramAdapterEx) << Said();
}

TEST_F(SearchFixture, BusyVersionIsAskedAgainAndSilenceGoesOn) {
    sim::Scenario busy;
    // Two busy answers before the real one, so the version is asked 3 times. After that the
    // simulator is torn down for a second, separate run.
    busy.versionBusyCount = 2;
    StartScanner(std::move(busy));
    ASSERT_TRUE(RunSearch(Polo({104}))) << Said();
    EXPECT_EQ(CountRequests(reqVersion), 3);
    EXPECT_TRUE(Answered(0));
    search.reset();
    scanner->Stop();
    serial.Close();

    sim::Scenario silent;
    // A version that is never answered is asked only once. The model is still selected and the
    // control unit answers, so the silence does not end the system.
    silent.faultRules = {Silence(reqVersion)};
    StartScanner(std::move(silent));
    ASSERT_TRUE(RunSearch(Polo({104}))) << Said();
    EXPECT_EQ(CountRequests(reqVersion), 1);
    EXPECT_EQ(CountRequests(reqSelectModel), 1);
    EXPECT_TRUE(Answered(0));
}

TEST_F(SearchFixture, ScannerMessagesAreAnsweredByTheTable) {
    sim::Scenario s;
    // Listening lasts until the end of faults comes on its own.
    s.faultRules = {Silence(reqReadEcuId)};
    sim::SimEvent end = Event(ansFaultsDone, 800);
    end.payload = {0, 0};
    s.events = {end};
    s.messages = {Message(50, 1, 5, 6), Message(150, 558, 228, 12), Message(250, 500, 5, 6),
                  Message(350, 500, 5, 0), Message(450, 500, 0, 0)};
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo({104}))) << Said();
    // The answers and acknowledgements all in, up to the line's end.
    ASSERT_TRUE(testsupport::MarkLine(*scanner, reqKeepAlive)) << Said();
    // One answer for each of the five scripted messages, in the order they were sent. The five
    // ansMessage acknowledgements are checked below.
    EXPECT_EQ(scanner->State().messageAnswers, std::vector<std::uint16_t>({74, 228, 6, 5, 5}));
    EXPECT_EQ(FaultTree(0), QStringList({QStringLiteral("FALHAS: Não foram encontradas!")}));
    EXPECT_EQ(CountAcks(ansMessage), 5);
    // Scanner messages are answered from the table, never shown; the single message is the start
    // confirmation.
    EXPECT_TRUE(presenter.messages.size() == 1u) << Said(); // the confirmation only
}

struct IdentityCase {
    const char* name;
    const char* ecuId;
    QStringList lines; // after the programming string
};

class IdentityLines : public SearchFixture, public ::testing::WithParamInterface<IdentityCase> {};

TEST_P(IdentityLines, FollowTheRule) {
    sim::Scenario s;
    s.ecuId = GetParam().ecuId;
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo({104}))) << Said();
    EXPECT_EQ(Lines(0), QStringList({QStringLiteral("MX0301050600")}) + GetParam().lines);
    EXPECT_EQ(CountRequests(reqReadFaults), 1);
    EXPECT_TRUE(Answered(0));
}

// The rule for the identity line: an identity with a colon is shown as it is, one without gets the
// "UCE " prefix, and a blank one adds no line. Faults are still read once in every case.
const IdentityCase kIdentityCases[] = {
    {"WithColon", "A:B", {QStringLiteral("A:B")}},
    {"Plain", "123", {QStringLiteral("UCE 123")}},
    {"Blank", "  ", {}},
};

INSTANTIATE_TEST_SUITE_P(Search, IdentityLines, ::testing::ValuesIn(kIdentityCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SearchFixture, UnansweredLinkStaysPendingAndTheSearchGoesOn) {
    sim::Scenario s;
    // System 102's link is never answered. Its panel keeps only the programming line and no
    // faults, and system 104 still answers. The 3 resets are the opening one plus one after each
    // system.
    s.systems[102].linkSilent = true;
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo())) << Said();
    EXPECT_FALSE(Answered(0));
    EXPECT_EQ(Lines(0), QStringList({QStringLiteral("MX0301050600")}));
    EXPECT_TRUE(FaultTree(0).isEmpty());
    EXPECT_TRUE(Answered(1));
    EXPECT_EQ(CountRequests(reqReset), 3);
}

// The second system's control unit ends listening before its identity, so its faults are never
// asked for: it drops the link, or it sends an end of faults nobody asked for. Either way its
// panel shows none of the first system's three faults.
struct EarlyEndCase {
    const char* name;
    sim::SimEvent end;
    QStringList faultTree; // of the second system
    int linkInactiveAcks;
};

class LinkEndedBeforeTheFaults : public SearchFixture,
                                 public ::testing::WithParamInterface<EarlyEndCase> {};

TEST_P(LinkEndedBeforeTheFaults, ShowsNoEarlierFaults) {
    sim::Scenario s = sim::DemoScenario();
    // Only system 104 gets the early end. Letting the first identity through (skip 1) silences
    // just the second system's, so its listening ends on the scripted event before any faults are
    // asked. That is why reqReadFaults is counted once.
    s.systems[104].events = std::vector<sim::SimEvent>{GetParam().end};
    s.faultRules = {Silence(reqReadEcuId, 1)};
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo())) << Said();
    EXPECT_EQ(FaultTree(0).size(), 4);
    EXPECT_TRUE(Answered(1));
    EXPECT_EQ(FaultTree(1), GetParam().faultTree);
    EXPECT_EQ(CountRequests(reqReadFaults), 1);
    EXPECT_EQ(CountAcks(ansLinkInactive), GetParam().linkInactiveAcks);
}

sim::SimEvent UnaskedFaultsEnd() {
    sim::SimEvent e = Event(ansFaultsDone, 100);
    e.payload = {0, 0};
    return e;
}

const EarlyEndCase kEarlyEndCases[] = {
    {"LinkDropped", Event(ansLinkInactive, 100), {}, 1},
    {"FaultsEndUnasked", UnaskedFaultsEnd(), {QStringLiteral("FALHAS: Não foram encontradas!")}, 0},
};

INSTANTIATE_TEST_SUITE_P(Search, LinkEndedBeforeTheFaults, ::testing::ValuesIn(kEarlyEndCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SearchFixture, SilentScannerWhileListeningIsGivenUp) {
    sim::Scenario s;
    // Both the identity and the probes go unanswered, so listening can only end by giving up on
    // the probes.
    s.faultRules = {Silence(reqReadEcuId), Silence(reqKeepAlive)};
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo())) << Said();
    // After the identity request, left unanswered, three probes and nothing else. (A link answer
    // read late, after a first probe, rightly starts the count again.)
    const std::vector<int> sent = RequestsOnceLetGo();
    // Searches backwards for the last identity request. asked.base() points just past it, so the
    // slice holds everything sent after it, which must be exactly three reqKeepAlive.
    const auto asked = std::find(sent.rbegin(), sent.rend(), reqReadEcuId);
    ASSERT_NE(asked, sent.rend()) << Said();
    EXPECT_EQ(std::vector<int>(asked.base(), sent.end()), std::vector<int>(3, reqKeepAlive))
        << Said();
    // Giving up shows IDS_33 and ends the whole search after the first system, with its panel kept
    // and the screen left open.
    EXPECT_TRUE(presenter.Said(LangText(QStringLiteral("IDS_33")))) << Said();
    EXPECT_FALSE(serial.Connected());
    // The search ended with the first system; its control unit had answered.
    EXPECT_EQ(search->PanelCount(), 1);
    EXPECT_TRUE(Answered(0));
    EXPECT_FALSE(search->isHidden());
}

TEST_F(SearchFixture, CancelWhileListeningKeepsTheResults) {
    sim::Scenario s;
    s.faultRules = {EndlessFaults()};
    StartScanner(std::move(s));
    OpenSearch(Polo());
    ASSERT_TRUE(Sent(reqReadFaults)) << Said();
    ASSERT_TRUE(search->frmDiagStatus->isVisible());
    // The caption changes at once on the click, before the search has stopped.
    search->frmDiagStatus->btnCancela->click();
    EXPECT_EQ(search->frmDiagStatus->btnCancela->text(), QStringLiteral("Cancelando ...."));
    ASSERT_TRUE(Ended()) << Said();
    EXPECT_EQ(search->PanelCount(), 1);
    EXPECT_TRUE(Answered(0));
    // A single adapter programming shows the second system was never started.
    EXPECT_EQ(CountRequests(reqProgramAdapterEx), 1);
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(search->frmDiagStatus->isVisible());
    EXPECT_FALSE(search->isHidden());
}

// Cancel while the programme loads, while the version is read or while listening: the progress
// window stays up, captioned "Cancelando ....", until the search has stopped and closed the port,
// then goes; no request of a later step goes out.
struct CancelCase {
    const char* name;
    sim::FaultRule rule;
    int request; // Cancel once this request went out
};

class CancelShown : public SearchFixture, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(CancelShown, UntilThePortIsClosed) {
    sim::Scenario s;
    s.faultRules = {GetParam().rule};
    StartScanner(std::move(s));
    // Every wait is raised to 60 s, so only Cancel can end the run within the test.
    searchTimeouts.ProgrammeBoundMs = 60000;
    searchTimeouts.VersionMs = 60000;
    searchTimeouts.ListenBoundMs = 60000;
    OpenSearch(Polo());
    ASSERT_TRUE(Sent(GetParam().request)) << Said();
    ASSERT_TRUE(search->frmDiagStatus->isVisible());
    // Counts requests that belong to steps after the one cancelled. The count taken before the
    // click must not grow afterwards.
    const auto later = [this] {
        return CountRequests(reqVersion) + CountRequests(reqSelectModel) +
               CountRequests(reqStartLink) + CountRequests(reqReset);
    };
    const int before = later();
    search->frmDiagStatus->btnCancela->click();
    bool shownWhileOpen = true;
    // Polls until the port closes. On every poll while it is still open, the progress window must
    // be visible with the "Cancelando ...." caption, and a single miss clears shownWhileOpen.
    ASSERT_TRUE(SpinUntil([&] {
        if (!serial.Connected())
            return true;
        shownWhileOpen =
            shownWhileOpen && search->frmDiagStatus->isVisible() &&
            search->frmDiagStatus->btnCancela->text() == QStringLiteral("Cancelando ....");
        return false;
    })) << Said();
    EXPECT_TRUE(shownWhileOpen);
    ASSERT_TRUE(Ended()) << Said();
    EXPECT_FALSE(search->frmDiagStatus->isVisible());
    EXPECT_EQ(later(), before) << Said();
}

const CancelCase kCancelCases[] = {
    {"WhileTheProgrammeLoads", Silence(reqFileRun, 0, 1), reqFileRun},
    {"DuringTheVersionRead", Silence(reqVersion), reqVersion},
    {"WhileListening", EndlessFaults(), reqReadFaults},
};

INSTANTIATE_TEST_SUITE_P(Search, CancelShown, ::testing::ValuesIn(kCancelCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SearchFixture, CancelDuringAWaitEndsWithinASlice) {
    sim::Scenario s;
    s.faultRules = {Silence(reqVersion)};
    StartScanner(std::move(s));
    // The version wait is 60 s, yet the search must end within 10 s of the Cancel, so the wait is
    // checked for a cancel while it runs.
    searchTimeouts.VersionMs = 60000;
    OpenSearch(Polo());
    ASSERT_TRUE(Sent(reqVersion)) << Said();
    ASSERT_TRUE(search->frmDiagStatus->isVisible());
    search->frmDiagStatus->btnCancela->click();
    // Far sooner than the version's wait.
    ASSERT_TRUE(Ended(10000)) << Said();
    EXPECT_EQ(CountRequests(reqSelectModel), 0);
    EXPECT_EQ(search->PanelCount(), 1);
}

TEST_F(SearchFixture, CancelBetweenTwoSystemsIsKept) {
    sim::Scenario s;
    // The reset after the first system is answered late.
    sim::FaultRule slowReset;
    slowReset.request = reqReset;
    slowReset.action = Action::Delay;
    slowReset.skip = 1;
    slowReset.amount = 2000;
    s.faultRules = {slowReset};
    StartScanner(std::move(s));
    searchTimeouts.ResetMs = 4000;
    OpenSearch(Polo());
    // The second reset is the one after the first system. Cancelling then must stop before any
    // second adapter programming.
    ASSERT_TRUE(Sent(reqReset, 2)) << Said();
    ASSERT_TRUE(search->frmDiagStatus->isVisible());
    search->frmDiagStatus->btnCancela->click();
    ASSERT_TRUE(Ended()) << Said();
    EXPECT_EQ(search->PanelCount(), 1);
    EXPECT_EQ(CountRequests(reqProgramAdapterEx), 1) << Said();
}

// Back, the close image and closing the window, while a system is listened to or during a
// wait: the search is cancelled at once and the screen closes once its thread has finished.
struct LeaveCase {
    const char* name;
    bool duringVersion; // else while listening
    std::function<void(TfrmDiag2&)> leave;
};

class LeavingMidSearch : public SearchFixture, public ::testing::WithParamInterface<LeaveCase> {};

TEST_P(LeavingMidSearch, ClosesOnceTheThreadHasFinished) {
    sim::Scenario s;
    // Each case either waits on a silent version or listens to endless faults.
    s.faultRules = {GetParam().duringVersion ? Silence(reqVersion) : EndlessFaults()};
    StartScanner(std::move(s));
    searchTimeouts.VersionMs = 60000;
    OpenSearch(Polo());
    const int awaited = GetParam().duringVersion ? reqVersion : reqReadFaults;
    ASSERT_TRUE(Sent(awaited)) << Said();
    ASSERT_TRUE(search->frmDiagStatus->isVisible());
    GetParam().leave(*search);
    // Leaving cancels at once, shown by the caption, yet the screen stays visible until the search
    // thread has finished.
    EXPECT_EQ(search->frmDiagStatus->btnCancela->text(), QStringLiteral("Cancelando ...."));
    EXPECT_TRUE(search->isVisible()); // until the thread is done
    ASSERT_TRUE(SearchClosed()) << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(ScannerHold::Held());
    EXPECT_EQ(CountRequests(reqProgramAdapterEx), 1);
    // Leaving during the version read comes before the model is selected. Leaving while listening
    // comes after the single model selection.
    EXPECT_EQ(CountRequests(reqSelectModel), GetParam().duringVersion ? 0 : 1);
}

const LeaveCase kLeaveCases[] = {
    {"Back", false, [](TfrmDiag2& s) { s.btnBack->click(); }},
    {"CloseImage", false, [](TfrmDiag2& s) { s.frmTop->btnClose->click(); }},
    {"CloseImageDuringAWait", true, [](TfrmDiag2& s) { s.frmTop->btnClose->click(); }},
    {"CloseWindowDuringAWait", true, [](TfrmDiag2& s) { s.close(); }},
};

INSTANTIATE_TEST_SUITE_P(Search, LeavingMidSearch, ::testing::ValuesIn(kLeaveCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The scanner is unplugged while a system is listened to: the search ends without waiting out
// its bounds, keeps its panels, and Back leaves.
TEST_F(SearchFixture, RemovalMidSearchEndsItAndBackLeaves) {
    sim::Scenario s;
    s.faultRules = {EndlessFaults()};
    StartScanner(std::move(s));
    OpenSearch(Polo());
    ASSERT_TRUE(Sent(reqReadFaults)) << Said();
    // Closing the port stands in for the removal; the search must notice within 5 s instead of
    // waiting out its listening bound.
    serial.Close(); // what the USB removal handler does
    ASSERT_TRUE(Ended(5000)) << Said();
    EXPECT_TRUE(search->isVisible());
    // The screen stayed open with its panels, and Back is what closes it.
    search->btnBackClick();
    ASSERT_TRUE(SearchClosed()) << Said();
    EXPECT_FALSE(ScannerHold::Held());
}

// The scanner is unplugged, or the search cancelled, during a step's wait far longer than the
// test: the search ends without waiting it out, keeps its panels, and Back leaves.
struct StepWaitCase {
    const char* name;
    sim::FaultRule silence;
    int request; // the wait starts once this request was sent `sent` times
    int sent;
    bool removal; // else Cancel
};

class InterruptedStepWait : public SearchFixture,
                            public ::testing::WithParamInterface<StepWaitCase> {};

TEST_P(InterruptedStepWait, EndsTheSearchAndBackLeaves) {
    const StepWaitCase& c = GetParam();
    sim::Scenario s;
    s.faultRules = {c.silence};
    StartScanner(std::move(s));
    // The version, reset and adapter waits are raised to 60 s, so only the removal or Cancel can
    // end them inside the 5 s allowed below.
    searchTimeouts.VersionMs = 60000;
    searchTimeouts.ResetMs = 60000;
    searchTimeouts.AdapterMs = 60000;
    OpenSearch(Polo());
    ASSERT_TRUE(Sent(c.request, c.sent)) << Said();
    // Still waiting for the answer.
    ASSERT_EQ(Requests().back(), c.request) << Said();
    if (c.removal) {
        serial.Close(); // what the USB removal handler does
    } else {
        ASSERT_TRUE(search->frmDiagStatus->isVisible());
        search->frmDiagStatus->btnCancela->click();
    }
    ASSERT_TRUE(Ended(5000)) << Said();
    // After the interruption the request is not sent again and nothing follows it.
    EXPECT_EQ(CountRequests(c.request), c.sent) << Said();
    EXPECT_EQ(Requests().back(), c.request) << Said();
    EXPECT_EQ(search->PanelCount(), 1);
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(search->frmDiagStatus->isVisible());
    EXPECT_TRUE(search->isVisible());
    search->btnBackClick();
    ASSERT_TRUE(SearchClosed()) << Said();
    EXPECT_FALSE(ScannerHold::Held());
}

const StepWaitCase kStepWaitCases[] = {
    {"RemovalDuringTheVersionRead", Silence(reqVersion), reqVersion, 1, true},
    {"RemovalDuringTheAdapterWait", Silence(reqProgramAdapterEx, 0, 0), reqProgramAdapterEx, 1,
     true},
    {"RemovalDuringTheResetAfterASystem", Silence(reqReset, 1), reqReset, 2, true},
    {"CancelDuringTheAdapterWait", Silence(reqProgramAdapterEx, 0, 0), reqProgramAdapterEx, 1,
     false},
    {"CancelDuringTheResetAfterASystem", Silence(reqReset, 1), reqReset, 2, false},
};

INSTANTIATE_TEST_SUITE_P(Search, InterruptedStepWait, ::testing::ValuesIn(kStepWaitCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SearchFixture, ScannerArrivalDuringTheSearchWaitsForItsEnd) {
    sim::Scenario s;
    s.faultRules = {EndlessFaults()};
    StartScanner(std::move(s));
    // A real port detection with short retry and settle times. Its port list is replaced by the
    // simulator's slave path, so it finds this scanner.
    ScannerDetection detection(serial, frame, *settings, lang->siLangDispatcher);
    detection.Timeouts.RetryMs = 20;
    detection.Timeouts.SettleMs = 20;
    detection.Timeouts.AnswerMs = 800;
    const QString port = QString::fromStdString(scanner->SlavePath());
    detection.ListPorts = [port] { return QStringList{port}; };
    // Listening ends by itself after 1.5 s, so the search finishes without a cancel.
    searchTimeouts.ListenBoundMs = 1500;
    OpenSearch(Polo({104}));
    ASSERT_TRUE(Sent(reqReadFaults)) << Said();
    const int identifies = CountRequests(reqIdentify);
    // The scanner arrives mid-search. No serial read may go out while the search holds the port;
    // the identify count taken before shows the port search only starts afterwards.
    detection.USBIn();
    ASSERT_TRUE(Ended()) << Said();
    EXPECT_TRUE(Answered(0));
    EXPECT_EQ(CountRequests(reqReadSerial), 0);
    // Once the search let go of the port, the port search runs and identifies the scanner.
    ASSERT_TRUE(SpinUntil([&] { return CountRequests(reqIdentify) > identifies; })) << Said();
    EXPECT_EQ(CountRequests(reqReadSerial) > 0, true);
}

struct BoundCase {
    const char* name;
    sim::FaultRule rule;
};

class Bounds : public SearchFixture, public ::testing::WithParamInterface<BoundCase> {};

TEST_P(Bounds, NoAnswerLineThenTheNextSystem) {
    sim::Scenario s;
    s.faultRules = {GetParam().rule};
    StartScanner(std::move(s));
    // Each rule makes a step time out for both systems. Both panels show the no-answer line, and
    // the reset count is the opening one plus one per system; the run is given 30 s.
    ASSERT_TRUE(RunSearch(Polo(), 30000)) << Said();
    ASSERT_EQ(search->PanelCount(), 2) << Said();
    EXPECT_TRUE(Lines(0).contains(SText("SEM_RESPOSTA"))) << Said();
    EXPECT_TRUE(Lines(1).contains(SText("SEM_RESPOSTA"))) << Said();
    EXPECT_EQ(CountRequests(reqReset), 3);
}

const BoundCase kBoundCases[] = {
    {"ProgrammeNeverLoaded", Silence(reqFileRun, 0, 1)},
    {"VersionAlwaysBusy", {reqVersion, Action::Replace, 0, -1, ansBusy}},
    {"ModelSilent", Silence(reqSelectModel)},
    {"LinkNotAcknowledged", Silence(reqStartLink, 0, 0)},
};

INSTANTIATE_TEST_SUITE_P(Search, Bounds, ::testing::ValuesIn(kBoundCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A control unit that answers probes but never ends its faults, whether its link became active
// or it only sent its identity, ends its system at the listening bound.
struct ListenBoundCase {
    const char* name;
    std::function<void(sim::Scenario&)> setUp;
};

class ListeningBound : public SearchFixture,
                       public ::testing::WithParamInterface<ListenBoundCase> {};

TEST_P(ListeningBound, EndsASystemThatNeverFinishes) {
    sim::Scenario s;
    GetParam().setUp(s);
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo({104}))) << Said();
    EXPECT_TRUE(Answered(0));
    EXPECT_TRUE(Lines(0).contains(SText("SEM_RESPOSTA"))) << Said();
    EXPECT_TRUE(FaultTree(0).isEmpty());
}

const ListenBoundCase kListenBoundCases[] = {
    {"FaultsNeverEnd", [](sim::Scenario& s) { s.faultRules = {Silence(reqReadFaults)}; }},
    {"IdentityWithoutLink", [](sim::Scenario& s) { s.linkAnswer = ansEcuId; }},
};

INSTANTIATE_TEST_SUITE_P(Search, ListeningBound, ::testing::ValuesIn(kListenBoundCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(SearchFixture, FailedResetAfterASystemEndsTheSearchAndKeepsThePanels) {
    sim::Scenario s;
    // Skip 1 lets the opening reset through and silences the one after the first system.
    s.faultRules = {Silence(reqReset, 1)};
    StartScanner(std::move(s));
    ASSERT_TRUE(RunSearch(Polo())) << Said();
    EXPECT_TRUE(presenter.Said(SText("IDS_81"))) << Said();
    ASSERT_TRUE(EndMessageGone()) << Said();
    // After a failed reset the screen does not start closing itself: tmrClose stays inactive and
    // the panel is kept until Back.
    EXPECT_FALSE(search->tmrClose->isActive());
    EXPECT_FALSE(search->isHidden());
    EXPECT_EQ(search->PanelCount(), 1);
    EXPECT_TRUE(Answered(0));
    EXPECT_FALSE(serial.Connected());
    search->btnBackClick();
    EXPECT_TRUE(SearchClosed());
}

TEST_F(SearchFixture, RefusedModelEndsTheSearchAndKeepsThePanels) {
    sim::Scenario s;
    s.systems[104].modelAccepted = false;
    StartScanner(std::move(s));
    // System 104 refuses its model, so of {102, 104, 102} only two panels exist. The third system
    // never starts, and IDS_88 is shown.
    ASSERT_TRUE(RunSearch(Polo({102, 104, 102}))) << Said();
    EXPECT_TRUE(presenter.Said(SText("IDS_88"))) << Said();
    ASSERT_TRUE(EndMessageGone()) << Said();
    EXPECT_FALSE(search->tmrClose->isActive());
    EXPECT_FALSE(search->isHidden());
    EXPECT_EQ(search->PanelCount(), 2);
    EXPECT_FALSE(search->frmDiagStatus->isVisible());
}

TEST_F(SearchFixture, SecondLinkAnswerAndPanelGeometry) {
    sim::Scenario s;
    s.faultRules = {EndlessFaults()};
    // A second link-active answer at 100 ms causes a second identity request, and the test waits
    // for that.
    s.events = {Event(ansLinkActive, 100)};
    StartScanner(std::move(s));
    searchTimeouts.ListenBoundMs = 1000;
    OpenSearch(Polo());
    ASSERT_TRUE(Sent([this] { return CountRequests(reqReadEcuId) >= 2; })) << Said();
    // During listening the progress window points at label 6, and LinePicture(6) returns 0 then.
    EXPECT_EQ(search->frmDiagStatus->ProgressLabelIndex, 6);
    EXPECT_EQ(search->frmDiagStatus->LinePicture(6), 0);
    ASSERT_TRUE(Ended()) << Said();
    ASSERT_EQ(search->PanelCount(), 2);
    // Panels are named "fDiag2" followed by their index and stacked 175 pixels apart. The test
    // also pins the panel width at 1135 and its tree at 388.
    EXPECT_EQ(search->Panel(0)->objectName(), QStringLiteral("fDiag20"));
    EXPECT_EQ(search->Panel(1)->objectName(), QStringLiteral("fDiag21"));
    EXPECT_EQ(search->Panel(0)->y(), 0);
    EXPECT_EQ(search->Panel(1)->y(), 175);
    EXPECT_EQ(search->Panel(0)->width(), 1135);
    EXPECT_EQ(search->Panel(0)->TV->width(), 388);
}

TEST_F(SearchFixture, WheelScrollsThePanelsByOneIncrement) {
    StartScanner();
    QList<int> systems;
    for (int i = 0; i < 8; ++i)
        systems.append(103); // not a system of the model: eight quick incompatible panels
    // Eight panels make the strip taller than its view, so its maximum is above 100.
    ASSERT_TRUE(RunSearch(Polo(systems))) << Said();
    QScrollBar* bar = search->ScrollBox->verticalScrollBar();
    ASSERT_GT(bar->maximum(), 100);
    // One wheel step down from 0 moves to 50. From ten below the maximum it stops at the maximum,
    // and one step up from 30 stops at 0.
    search->ScrollWheel(true);
    EXPECT_EQ(bar->value(), 50);
    bar->setValue(bar->maximum() - 10);
    search->ScrollWheel(true);
    EXPECT_EQ(bar->value(), bar->maximum());
    bar->setValue(30);
    search->ScrollWheel(false);
    EXPECT_EQ(bar->value(), 0);
}

} // namespace
} // namespace searchtest
