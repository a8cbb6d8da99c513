// The diagnosis session once the link is up, against the simulator: the link's answers, the
// keep-alive, the faults, the scanner's messages, the generic system's valid parameters, and
// leaving or losing the scanner while the reader works.

#include "DiagnosisTestSupport.h"

#include "link/FrameCommands.h"
#include "shell/scanner/ScannerDetection.h"

#include "tests/common/TimersDue.h"

#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTimer>

#include <chrono>
#include <thread>

#include <tuple>

namespace diagtest {
namespace {

using Action = sim::FaultRule::Action;

// Model 1205, as the link's own frames carry it.
const sim::Bytes kModel = {0x04, 0xB5};
const QString kNotice = QStringLiteral("--------");

sim::SimEvent Event(std::uint8_t command, int afterLinkMs) {
    sim::SimEvent e;
    e.command = command;
    e.afterLinkMs = afterLinkMs;
    e.payload = kModel;
    return e;
}

sim::SimMessage Message(std::uint8_t command, int afterLinkMs, std::uint16_t message,
                        std::uint16_t button1 = 0, std::uint16_t button2 = 0,
                        std::string text = {}) {
    sim::SimMessage m;
    m.command = command;
    m.afterLinkMs = afterLinkMs;
    m.message = message;
    m.button1 = button1;
    m.button2 = button2;
    m.text = std::move(text);
    return m;
}

sim::FaultRule OneItem(int request, Action action, int answer, int times = 1, int amount = 0) {
    sim::FaultRule r{request, action, 0, times, amount};
    r.answer = answer;
    return r;
}

// Both panels' controls, as HabilitaBotoes leaves them for system 102.
bool ControlsEnabled(const TfrmDiag& s) {
    return s.btnBack->isEnabled() && s.Label5->isEnabled() && s.ScrollBox->isEnabled() &&
           s.btnFalhas->isEnabled() && s.btnApagaFalhas->isEnabled() && s.btnContinuo->isEnabled();
}

// ---------------------------------------------------------------------------------------------
// The link's answers and refusals.

struct LinkCase {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    const char* textKey;
    bool closes;       // the screen closes by itself
    bool reset;        // a reset follows the dialog
    bool readerGoesOn; // (screens that stay) the reader still runs
    bool readFaults = false;
    int linkAnswerBoundMs = 0;
};

void PrintTo(const LinkCase& c, std::ostream* os) {
    *os << c.name;
}

class LinkAnswers : public DiagnosisFixture, public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkAnswers, ShowTheirDialogAndEndOrGoOn) {
    const LinkCase& c = GetParam();
    sim::Scenario scenario;
    c.scenario(scenario);
    StartScanner(std::move(scenario));
    if (c.linkAnswerBoundMs > 0)
        timeouts.LinkAnswerBoundMs = c.linkAnswerBoundMs;
    int resetsAtDialog = -1;
    presenter.whileShown = [&](const MessageRequest& r) {
        if (r.Msg == Text(c.textKey))
            resetsAtDialog = CountRequests(reqReset);
    };
    Open();
    if (c.readFaults) {
        ASSERT_TRUE(SpinUntil([this] { return ControlsEnabled(*screen); })) << Said();
        screen->btnFalhasClick();
    }

    if (c.closes) {
        ASSERT_TRUE(WaitClosed()) << Said();
        ASSERT_GE(resetsAtDialog, 0) << c.textKey << Said();
        EXPECT_EQ(CountRequests(reqReset), resetsAtDialog + 1) << Said();
        EXPECT_EQ(Requests().back(), reqReset) << Said();
        EXPECT_FALSE(screen->ReaderRunning());
        EXPECT_FALSE(ScannerHold::Held());
        EXPECT_EQ(presenter.LiveWindows(), 0);
        return;
    }

    ASSERT_TRUE(SpinUntil([&] {
        return resetsAtDialog >= 0 && ControlsEnabled(*screen) &&
               screen->ReaderRunning() == c.readerGoesOn;
    })) << c.textKey
        << Said();
    EXPECT_EQ(CountRequests(reqReset), resetsAtDialog + (c.reset ? 1 : 0)) << Said();
    EXPECT_EQ(screen->state(), TfrmDiag::State::Running);
    EXPECT_FALSE(screen->isHidden());
    EXPECT_FALSE(screen->tmrFaults->isActive());
    EXPECT_FALSE(presenter.Said(Text("SEM_FALHAS_RESPOSTA")));
    EXPECT_EQ(presenter.LiveWindows(), 0); // the fault read's wait window too

    // Back still leaves: reset, port closed, screen closed.
    const int resets = CountRequests(reqReset);
    screen->btnBackClick();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_EQ(CountRequests(reqReset), resets + 1);
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(ScannerHold::Held());
}

const LinkCase kLinkCases[] = {
    {"LinkInactive", [](sim::Scenario& s) { s.linkAnswer = ansLinkInactive; }, "IDS_123", true,
     true, false},
    {"ProtocolUnsupported", [](sim::Scenario& s) { s.linkAnswer = ansProtocolUnsupported; },
     "IDS_135", true, true, false},
    {"ProtocolNotFound", [](sim::Scenario& s) { s.linkAnswer = ansProtocolNotFound; }, "IDS_137",
     false, true, false},
    {"LinkLostAfterItWasActive", [](sim::Scenario& s) { s.events = {Event(ansLinkInactive, 300)}; },
     "IDS_123", true, true, false},
    {"NoLinkAnswerAfterTheAcknowledgement",
     [](sim::Scenario& s) { s.faultRules = {OneItem(reqStartLink, Action::Silence, 1)}; },
     "IDS_123", true, true, false, false, 1000},
    {"RequestUnavailableOnItsOwn",
     [](sim::Scenario& s) { s.events = {Event(ansRequestUnavailable, 300)}; }, "IDS_136", false,
     false, true},
    {"FaultReadUnavailable", [](sim::Scenario& s) { s.unavailableRequests = {reqReadFaults}; },
     "IDS_136", false, false, true, true},
};

INSTANTIATE_TEST_SUITE_P(Diagnosis, LinkAnswers, ::testing::ValuesIn(kLinkCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DiagnosisFixture, LinkActiveAgainKeepsTheLastProgressLine) {
    sim::Scenario s;
    s.events = {Event(ansLinkActive, 800)};
    StartScanner(s);
    ASSERT_TRUE(OpenActive());
    QLabel* last = screen->ProgressImages.back();
    ASSERT_FALSE(last->pixmap().isNull());
    // The mark is drawn again when the second answer is taken in.
    last->clear();
    ASSERT_TRUE(SpinUntil([&] { return !last->pixmap().isNull(); })) << Said();
    EXPECT_EQ(screen->ProgressLabelIndex, 6);
    EXPECT_TRUE(SpinUntil([this] { return CountRequests(reqReadEcuId) == 2; })) << Said();
    EXPECT_TRUE(ControlsEnabled(*screen));
    EXPECT_TRUE(screen->ReaderRunning());
}

// ---------------------------------------------------------------------------------------------
// Keep-alive: off until the link is active, then three probes and the link is given up.

TEST_F(DiagnosisFixture, SilentScannerGetsThreeProbesThenTheScreenCloses) {
    sim::Scenario s;
    s.linkDelayMs = 1500; // five keep-alive periods
    s.faultRules = {{reqKeepAlive, Action::Silence, 0, -1, 0}};
    StartScanner(s);
    KeepAlive.SetEnabled(true); // as an earlier screen may have left it
    serial.SetTrafficSink(&traffic);
    serial.SetDebug(true);
    const auto unansweredProbes = [this] {
        return traffic.WrittenSinceLastRead(QStringLiteral("DA"));
    };
    int probesAtDialog = -1;
    presenter.whileShown = [&](const MessageRequest& r) {
        if (r.Msg == Text("IDS_33"))
            probesAtDialog = unansweredProbes();
    };
    Open();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_EQ(probesAtDialog, 3) << Said();
    EXPECT_EQ(unansweredProbes(), 3);
    EXPECT_GE(CountRequests(reqKeepAlive), 3) << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(ScannerHold::Held());

    long linkAnswerAt = -1, firstProbeAt = -1;
    const auto entries = scanner->transcript().Entries();
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& e = entries[i];
        if (linkAnswerAt < 0 && e.direction == sim::TranscriptEntry::Direction::Out &&
            e.Command() == ansLinkActive)
            linkAnswerAt = static_cast<long>(i);
        if (firstProbeAt < 0 && e.direction == sim::TranscriptEntry::Direction::In &&
            e.Command() == reqKeepAlive)
            firstProbeAt = static_cast<long>(i);
    }
    ASSERT_GE(linkAnswerAt, 0);
    EXPECT_GT(firstProbeAt, linkAnswerAt);
}

// A reader started again after another screen had the port counts only its own probes: that
// screen's thread may have left probes counted whose answers the screen's closing exchange read.
TEST_F(DiagnosisFixture, AReaderStartedAgainGivesTheScannerThreeProbesOfItsOwn) {
    StartScanner(sim::DemoScenario());
    ASSERT_TRUE(OpenActive()) << Said();
    screen->StopReader();
    scanner->AddFaultRule({reqKeepAlive, Action::Silence, 0, -1, 0});
    const int before = CountRequests(reqKeepAlive);
    KeepAlive.SetTimeoutCount(2);
    screen->RestartReader();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_TRUE(presenter.Said(Text("IDS_33"))) << Said();
    EXPECT_EQ(CountRequests(reqKeepAlive) - before, 3) << Said();
}

// ---------------------------------------------------------------------------------------------
// Faults.

sim::SimFault Packed(int kind, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3 = 0,
                     std::uint8_t c4 = 0) {
    sim::SimFault f;
    f.kind = kind;
    f.c1 = c1;
    f.c2 = c2;
    f.c3 = c3;
    f.c4 = c4;
    return f;
}

sim::SimFault TextFault(sim::Bytes code, std::uint8_t status, std::uint8_t extra) {
    sim::SimFault f;
    f.kind = 3;
    f.textCode = std::move(code);
    f.status = status;
    f.extra = extra;
    return f;
}

struct FaultRow {
    sim::SimFault fault;
    const char* code;
    const char* text; // {KEY} stands for the screen's text KEY
};

struct FaultCase {
    const char* name;
    int sistema;
    std::vector<FaultRow> rows;
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultKinds : public DiagnosisFixture, public ::testing::WithParamInterface<FaultCase> {
protected:
    QString Expand(const char* pattern) const {
        QString out = QString::fromUtf8(pattern);
        static const QRegularExpression key(QStringLiteral("\\{([A-Z_0-9]+)\\}"));
        for (QRegularExpressionMatch m = key.match(out); m.hasMatch(); m = key.match(out))
            out.replace(m.capturedStart(), m.capturedLength(),
                        Text(m.captured(1).toLatin1().constData()));
        return out;
    }
};

// Presses the read button and waits for the list (or the overdue message).
bool ReadFaults(TfrmDiag& screen) {
    screen.btnFalhasClick();
    return SpinUntil(
        [&] { return !screen.tmrFaults->isActive() && screen.btnFalhas->isEnabled(); });
}

TEST_P(FaultKinds, AreListedAndLogged) {
    const FaultCase& c = GetParam();
    sim::Scenario s;
    for (const FaultRow& r : c.rows)
        s.faults.push_back(r.fault);
    StartScanner(s);
    inputs.id_sistema = c.sistema;
    ASSERT_TRUE(OpenActive()) << Said();
    ASSERT_TRUE(ReadFaults(*screen)) << Said();

    ASSERT_EQ(screen->LVFalhas->topLevelItemCount(), static_cast<int>(c.rows.size()));
    std::vector<QString> described;
    for (std::size_t i = 0; i < c.rows.size(); ++i) {
        SCOPED_TRACE(i);
        const QTreeWidgetItem* item = screen->LVFalhas->topLevelItem(static_cast<int>(i));
        EXPECT_EQ(item->text(0), Expand(c.rows[i].code));
        EXPECT_EQ(item->text(1), Expand(c.rows[i].text));
        described.push_back(item->text(0) + QLatin1Char('|') + item->text(1));
    }
    std::vector<QString> logged;
    int reads = 0;
    for (const auto& [function, aux] : LogRows()) {
        if (function == flFalhaDescrita)
            logged.push_back(aux);
        reads += function == flFalhasLidas;
    }
    EXPECT_EQ(logged, described);
    EXPECT_EQ(reads, 1);
    EXPECT_TRUE(screen->btnImprimeFalhas->isEnabled());
    EXPECT_EQ(screen->DiagMsgForm, nullptr);
}

// System 102 reads fault group 11 and the generic group 900; system 107 group 15 and 900.
const FaultCase kFaultCases[] = {
    {"PackedAndText",
     102,
     {
         // Kind 0, one frame for the three of first byte 4: code 4 * 128 + (c2 & 0x7F), present
         // while c2's top bit is clear.
         {Packed(0, 4, 0x00), "P0200", "Sensor de rotação - circuito aberto{IDS_104}"},
         {Packed(0, 4, 0x81), "P0201", "Sensor de rotação - curto ao positivo{IDS_105}"},
         {Packed(0, 4, 0x50), "P0250", "Título com brancos{IDS_104}"},
         {Packed(0, 20, 0x10), "U0100", "Comunicação perdida com a central{IDS_104}"},
         {Packed(0, 0x7E, 0x01), "{IDS_99}", "{IDS_100}{IDS_104}"},
         // Kind 1: code c1 * 256 + c2, state c3 >> 4, reserved c3 bit 0, extra message c4.
         {Packed(1, 2, 0x08, 0x10, 2), "P0208",
          "Sensor de temperatura do motor - circuito aberto - Curto ao positivo - Intermitente"},
         {Packed(1, 2, 0x09, 0x30, 4), "P0209",
          "Sensor de temperatura do motor - curto ao positivo"},
         // Reserved: the letter from c3 bits 1 to 3, then c2 and c4 in hex.
         {Packed(1, 2, 0x12, 0x07, 0x34), "B1234", "{IDS_106}"},
         {Packed(1, 0x7E, 0x01), "{IDS_99}", "{IDS_106}"},
         // Kind 2: the code in four hex digits, whatever the catalogue knows of it.
         {Packed(2, 0x02, 0x00), "0200", "{IDS_106}"},
         {Packed(2, 0xAB, 0xCD), "ABCD", "{IDS_106}"},
         // A text code unknown to both groups, its leading zeros dropped.
         {TextFault({0x00, 0x12, 0x34}, 2, 1), "1234", "{IDS_100} - Circuito aberto - Permanente"},
     }},
    {"TextCodeFoundByItsHexCode",
     107,
     {
         {TextFault({0x12, 0x34}, 1, 3), "P1234",
          "Válvula termostática - aquecimento lento do motor - Curto à massa - Intermitente"},
     }},
};

INSTANTIATE_TEST_SUITE_P(Diagnosis, FaultKinds, ::testing::ValuesIn(kFaultCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DiagnosisFixture, ClearedAndEmptyFaultListsAndAReadWithoutEnd) {
    sim::Scenario s;
    s.faults = {Packed(0, 4, 0x00)};
    StartScanner(s);
    ASSERT_TRUE(OpenActive()) << Said();
    const auto count = [this](int function) {
        int n = 0;
        for (const auto& row : LogRows())
            n += row.first == function;
        return n;
    };
    const auto onlyRow = [this](const QString& code, const QString& text) {
        return screen->LVFalhas->topLevelItemCount() == 1 &&
               screen->LVFalhas->topLevelItem(0)->text(0) == code &&
               screen->LVFalhas->topLevelItem(0)->text(1) == text;
    };
    ASSERT_TRUE(ReadFaults(*screen));
    EXPECT_EQ(screen->LVFalhas->topLevelItem(0)->text(0), QStringLiteral("P0200"));

    screen->btnApagaFalhasClick();
    ASSERT_TRUE(SpinUntil([&] { return onlyRow(kNotice, Text("IDS_35")); })) << Said();
    EXPECT_EQ(CountRequests(reqClearFaults), 1);
    EXPECT_EQ(count(flFalhasApagadas), 1);
    EXPECT_TRUE(screen->btnImprimeFalhas->isEnabled());

    // The scanner cleared them: the next read finds none.
    ASSERT_TRUE(ReadFaults(*screen));
    EXPECT_TRUE(onlyRow(kNotice, Text("IDS_93")));
    EXPECT_EQ(count(flFalhasLidas), 2);
    EXPECT_EQ(count(flFalhaDescrita), 1); // the first read's one fault only
    EXPECT_TRUE(screen->btnImprimeFalhas->isEnabled());

    // A read whose end never comes gives the screen back after its bound.
    scanner->AddFaultRule(OneItem(reqReadFaults, Action::Silence, sim::FaultRule::kLast));
    screen->btnFalhasClick();
    const QPointer<QWidget> waitWindow = screen->DiagMsgForm.data();
    ASSERT_TRUE(waitWindow);
    EXPECT_FALSE(screen->btnFalhas->isEnabled());
    EXPECT_FALSE(screen->btnBack->isEnabled());
    ASSERT_TRUE(SpinUntil([&] { return presenter.Said(Text("SEM_FALHAS_RESPOSTA")); })) << Said();
    EXPECT_FALSE(waitWindow);
    EXPECT_TRUE(ControlsEnabled(*screen));
    EXPECT_TRUE(screen->ReaderRunning());
}

// ---------------------------------------------------------------------------------------------
// After "generic protocol not found" the screen stays without a reader: its fault requests read
// their own answers, and send no keep-alive probe meanwhile.

struct NoReaderCase {
    const char* name;
    bool clear;                       // the clear button, else the read button
    std::vector<std::uint8_t> served; // requests the scanner still answers without the link
    bool silent;                      // the request gets no answer at all
    const char* rowCode;              // the list's first row afterwards, or none
    const char* rowText;              // its description's text key, or a plain text
    const char* message;              // the one message shown, or none
    bool scannerMessage = false;      // a scanner message with two buttons comes first
};

void PrintTo(const NoReaderCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultsWithoutReader : public DiagnosisFixture,
                            public ::testing::WithParamInterface<NoReaderCase> {};

TEST_P(FaultsWithoutReader, ReadTheirOwnAnswer) {
    const NoReaderCase& c = GetParam();
    sim::Scenario s;
    s.linkAnswer = ansProtocolNotFound;
    s.servedWithoutLink = c.served;
    s.faults = {Packed(0, 4, 0x00)};
    if (c.scannerMessage) {
        // Sent right after the reset that follows 0x3D, so it waits in the queue for the read.
        sim::SimReaction r;
        r.request = reqReset;
        r.nth = 2;
        r.message = Message(ansMessage, 0, 1, 10, 11);
        s.reactions = {r};
        presenter.buttons = {1, 2}; // the dialog of 0x3D, then the message's second button
    }
    StartScanner(s);
    Open();
    ASSERT_TRUE(SpinUntil([this] {
        return presenter.Said(Text("IDS_137")) && ControlsEnabled(*screen) &&
               !screen->ReaderRunning();
    })) << Said();
    if (c.silent)
        scanner->AddFaultRule(
            {c.clear ? reqClearFaults : reqReadFaults, Action::Silence, 0, -1, 0});
    const auto shown = [this](const char* key) { return presenter.Said(Text(key)); };
    const char* others[] = {"SEM_FALHAS_RESPOSTA", "SEM_RESPOSTA", "IDS_136"};

    if (c.clear)
        screen->btnApagaFalhasClick();
    else
        screen->btnFalhasClick();
    ASSERT_TRUE(SpinUntil([&] {
        if (c.message != nullptr)
            return shown(c.message);
        return screen->LVFalhas->topLevelItemCount() > 0 ||
               std::any_of(std::begin(others), std::end(others), shown);
    })) << Said();

    if (c.rowCode != nullptr) {
        ASSERT_GT(screen->LVFalhas->topLevelItemCount(), 0) << Said();
        EXPECT_EQ(screen->LVFalhas->topLevelItem(0)->text(0), QString::fromUtf8(c.rowCode));
        const QString text = Text(c.rowText);
        EXPECT_EQ(screen->LVFalhas->topLevelItem(0)->text(1),
                  text.isEmpty() ? QString::fromUtf8(c.rowText) : text);
    } else {
        EXPECT_EQ(screen->LVFalhas->topLevelItemCount(), 0);
    }
    for (const char* key : others)
        EXPECT_EQ(shown(key), c.message != nullptr && QByteArray(key) == c.message)
            << key << Said();
    // The simulator notes what the program wrote on a thread of its own: the message's answer,
    // written while the faults were awaited, may be noted after the faults are shown.
    if (c.scannerMessage)
        SpinUntil([this] { return CountRequests(reqMessageAnswer) > 0; });
    EXPECT_EQ(CountRequests(c.clear ? reqClearFaults : reqReadFaults), 1);
    EXPECT_EQ(CountRequests(reqKeepAlive), 0);
    // The message was acknowledged and answered, with the lock free for the answer.
    EXPECT_EQ(CountAcks(ansMessage), c.scannerMessage ? 1 : 0);
    EXPECT_EQ(CountRequests(reqMessageAnswer), c.scannerMessage ? 1 : 0) << Said();
    EXPECT_TRUE(serial.Connected());
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_EQ(presenter.LiveWindows(), 0); // the wait window went
    EXPECT_TRUE(ControlsEnabled(*screen));
}

const NoReaderCase kNoReaderCases[] = {
    {"FaultsRead",
     false,
     {reqReadFaults},
     false,
     "P0200",
     "Sensor de rotação - circuito aberto - Presente",
     nullptr},
    {"MessageThenFaults",
     false,
     {reqReadFaults},
     false,
     "P0200",
     "Sensor de rotação - circuito aberto - Presente",
     nullptr,
     true},
    {"FaultsCleared", true, {reqClearFaults}, false, "--------", "IDS_35", nullptr},
    {"FaultReadUnanswered", false, {reqReadFaults}, true, nullptr, nullptr, "SEM_FALHAS_RESPOSTA"},
    {"ClearUnanswered", true, {reqClearFaults}, true, nullptr, nullptr, "SEM_RESPOSTA"},
    {"FaultReadRefused", false, {}, false, nullptr, nullptr, "IDS_136"},
};

INSTANTIATE_TEST_SUITE_P(Diagnosis, FaultsWithoutReader, ::testing::ValuesIn(kNoReaderCases),
                         [](const auto& param) { return std::string(param.param.name); });

// The scanner unplugged while such a read waits: the wait ends with the port, the user is told
// that the scanner was disconnected (not that it did not answer), and the screen closes.
TEST_F(DiagnosisFixture, FaultReadWithoutReaderEndsWithThePort) {
    sim::Scenario s;
    s.linkAnswer = ansProtocolNotFound;
    s.servedWithoutLink = {reqReadFaults};
    s.faults = {Packed(0, 4, 0x00)};
    StartScanner(s);
    Open();
    ASSERT_TRUE(SpinUntil([this] {
        return presenter.Said(Text("IDS_137")) && ControlsEnabled(*screen) &&
               !screen->ReaderRunning();
    })) << Said();
    scanner->AddFaultRule({reqReadFaults, Action::HangUp, 0, 1, 0});

    screen->btnFalhasClick();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_TRUE(presenter.Said(Text("IDS_33"))) << Said();
    EXPECT_FALSE(presenter.Said(Text("SEM_FALHAS_RESPOSTA"))) << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_EQ(presenter.LiveWindows(), 0);
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(ScannerHold::Held());
}

// ---------------------------------------------------------------------------------------------
// The scanner's messages.

std::vector<MessageRequest> MessageDialogs(const DiagPresenter& p, const QString& caption) {
    std::vector<MessageRequest> out;
    for (const auto& m : p.messages)
        if (m.Caption == caption)
            out.push_back(m);
    return out;
}

TEST_F(DiagnosisFixture, ScannerMessagesByTheirButtons) {
    sim::Scenario s;
    s.messages = {
        Message(ansMessage, 100, 1, 10, 11), // second button pressed: 11
        Message(ansMessage, 160, 1, 10, 11), // closed: the previous answer, 11
        Message(ansMessage, 220, 2, 12, 0),  // one button, closed: 12
        Message(ansMessage, 280, 3, 0, 13),  // one button, pressed: 13
        Message(ansMessage, 340, 4, 98, 99), // buttons without texts: a window, no answer
        Message(ansTimedTextMessage, 400, 2, 0, 0,
                "a 90\xB0"
                "C"), // replaces the window
        Message(ansRemoveMessages, 460, 0),
    };
    StartScanner(s);
    presenter.buttons = {1, 2, 0, 0, 1}; // the system's question first
    std::vector<int> acksAtDialog;
    // While a dialog is up the program is blocked in it: an acknowledgement written before it
    // reaches the simulator meanwhile, one written after it never does.
    presenter.whileShown = [&](const MessageRequest& r) {
        if (r.Caption != Text("IDS_131"))
            return;
        const int expected = static_cast<int>(acksAtDialog.size()) + 1;
        QElapsedTimer t;
        t.start();
        while (CountAcks(ansMessage) < expected && t.elapsed() < 15000)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        acksAtDialog.push_back(CountAcks(ansMessage));
    };
    ASSERT_TRUE(OpenActive()) << Said();
    ASSERT_TRUE(SpinUntil([this] { return CountAcks(ansRemoveMessages) == 1; })) << Said();
    ASSERT_TRUE(SpinUntil([this] { return presenter.LiveWindows() == 0; })) << Said();

    EXPECT_EQ(scanner->State().messageAnswers, (std::vector<std::uint16_t>{11, 11, 12, 13}));
    // Each message is acknowledged before its dialog shows.
    EXPECT_EQ(acksAtDialog, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(CountAcks(ansMessage), 5);
    EXPECT_EQ(CountAcks(ansTimedTextMessage), 1);

    const auto dialogs = MessageDialogs(presenter, Text("IDS_131"));
    ASSERT_EQ(dialogs.size(), 4u);
    const QString start = QStringLiteral("Deseja iniciar a busca automática?");
    EXPECT_EQ(dialogs[0].Msg, start);
    EXPECT_EQ(dialogs[0].Buttons, (QStringList{QStringLiteral("Sim"), QStringLiteral("Não")}));
    EXPECT_EQ(dialogs[1].Msg, start);
    EXPECT_EQ(dialogs[2].Msg, QStringLiteral("Ligue a ignição"));
    EXPECT_EQ(dialogs[2].Buttons, QStringList{QStringLiteral("OK")});
    EXPECT_EQ(dialogs[3].Msg, QStringLiteral("Acelere o motor até 3000 rpm"));
    EXPECT_EQ(dialogs[3].Buttons, QStringList{QStringLiteral("Cancelar")});

    std::vector<QString> windows;
    for (std::size_t i = 0; i < presenter.windows.size(); ++i) {
        if (presenter.windows[i].caption != Text("IDS_131"))
            continue;
        windows.push_back(presenter.windows[i].msg);
        EXPECT_EQ(presenter.liveBefore[i], 0) << "window " << i << " shown over another";
    }
    EXPECT_EQ(windows, (std::vector<QString>{QStringLiteral("Aguarde o fim do teste"),
                                             QStringLiteral("Ligue a ignição a 90°C")}));
    EXPECT_EQ(screen->DiagMsgForm, nullptr);
    EXPECT_TRUE(screen->ReaderRunning());
}

TEST_F(DiagnosisFixture, ScannerMessageInSpanish) {
    settings->setIdioma(2);
    ASSERT_TRUE(settings->SaveToFile());
    sim::Scenario s;
    s.messages = {Message(ansMessage, 100, 1, 10, 11)};
    StartScanner(s);
    presenter.buttons = {1, 1};
    ASSERT_TRUE(OpenActive()) << Said();
    ASSERT_TRUE(SpinUntil([this] { return scanner->State().messageAnswers.size() == 1; }))
        << Said();
    EXPECT_EQ(scanner->State().messageAnswers.front(), 10);
    const auto dialogs = MessageDialogs(presenter, Text("IDS_131"));
    ASSERT_EQ(dialogs.size(), 1u);
    EXPECT_EQ(dialogs[0].Msg, QStringLiteral("¿Desea iniciar la búsqueda automática?"));
    EXPECT_EQ(dialogs[0].Buttons, (QStringList{QStringLiteral("Sí"), QStringLiteral("No")}));
}

// ---------------------------------------------------------------------------------------------
// The generic system: its parameters are selectable once the control unit reported them.

TEST_F(DiagnosisFixture, GenericSystemParametersFollowTheValidList) {
    sim::Scenario s;
    s.validParams = {0x000C, 0x000D, 0x0042};
    // The page comes well after the link answer, so the list can be seen before it.
    s.faultRules = {OneItem(reqStartLink, Action::Delay, 2, 1, 500)};
    StartScanner(s);
    KeepAlive.SetTimeout(2.0);
    inputs.id_montadora = 9999;
    inputs.id_grupomodelo = 700;
    inputs.id_modelo = 700;
    inputs.id_sistema = 700;
    inputs.codigoModeloDiag = 1;
    Open();
    ASSERT_TRUE(SpinUntil([this] {
        return screen->ProgressLabelIndex == 6 && screen->btnContinuo->isEnabled();
    })) << Said();

    QTreeWidget* list = screen->LVParamSVG;
    const auto codes = [list] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(0);
        return out;
    };
    const auto flags = [list] {
        QStringList out;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            out << list->topLevelItem(i)->text(2);
        return out;
    };
    const auto ticked = [list](int row) {
        return list->topLevelItem(row)->checkState(1) == Qt::Checked;
    };
    // Before the page: the catalogue's order, nothing selectable.
    ASSERT_EQ(codes(), (QStringList{"", "12", "5", "13", "1", "66"}));
    EXPECT_EQ(flags(), (QStringList{"0", "D", "D", "D", "D", "D"}));
    screen->LVParamSVGClick(list->topLevelItem(1));
    EXPECT_FALSE(ticked(1));
    screen->LVParamSVGClick(list->topLevelItem(0));
    EXPECT_FALSE(ticked(0));
    EXPECT_EQ(list->topLevelItem(0)->text(1), Text("IDS_62"));

    ASSERT_TRUE(SpinUntil([&] { return flags().contains(QStringLiteral("A")); })) << Said();
    EXPECT_EQ(codes(), (QStringList{"", "1", "12", "13", "5", "66"}));
    EXPECT_EQ(flags(), (QStringList{"0", "D", "A", "A", "D", "A"}));
    // Select-all ticks the reported ones only.
    screen->LVParamSVGClick(list->topLevelItem(0));
    EXPECT_TRUE(ticked(0));
    EXPECT_EQ((std::vector<bool>{ticked(1), ticked(2), ticked(3), ticked(4), ticked(5)}),
              (std::vector<bool>{false, true, true, false, true}));
    screen->LVParamSVGClick(list->topLevelItem(4));
    EXPECT_FALSE(ticked(4));
}

// ---------------------------------------------------------------------------------------------
// Removal, arrival and Back while the reader works.

struct RemovalCase {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    const char* key; // the dialog's caption or text
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class RemovalDuringADialog : public DiagnosisFixture,
                             public ::testing::WithParamInterface<RemovalCase> {};

TEST_P(RemovalDuringADialog, ClosesTheScreenWithoutDeadlock) {
    sim::Scenario s;
    GetParam().scenario(s);
    StartScanner(s);
    bool removed = false;
    presenter.whileShown = [&](const MessageRequest& r) {
        const QString key = Text(GetParam().key);
        if (r.Msg == key || r.Caption == key) {
            serial.Close(); // what the USB removal handler does
            removed = true;
        }
    };
    Open();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_TRUE(removed) << Said();
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(ScannerHold::Held());
}

const RemovalCase kRemovalCases[] = {
    {"Message", [](sim::Scenario& s) { s.messages = {Message(ansMessage, 100, 1, 10, 11)}; },
     "IDS_131"},
    {"LinkLost", [](sim::Scenario& s) { s.events = {Event(ansLinkInactive, 100)}; }, "IDS_123"},
    {"RequestUnavailable", [](sim::Scenario& s) { s.events = {Event(ansRequestUnavailable, 100)}; },
     "IDS_136"},
};

INSTANTIATE_TEST_SUITE_P(Diagnosis, RemovalDuringADialog, ::testing::ValuesIn(kRemovalCases),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DiagnosisFixture, ScannerArrivalDuringASessionWaitsForItsEnd) {
    StartScanner();
    ScannerDetection detection(serial, frame, *settings, lang->siLangDispatcher);
    detection.Timeouts.RetryMs = 20;
    detection.Timeouts.SettleMs = 20;
    detection.Timeouts.AnswerMs = 800;
    const QString port = QString::fromStdString(scanner->SlavePath());
    detection.ListPorts = [port] { return QStringList{port}; };
    ASSERT_TRUE(OpenActive()) << Said();

    const auto identification = [this] {
        return std::tuple(CountRequests(reqReset), CountRequests(reqReadSerial),
                          CountRequests(reqIdentify));
    };
    const auto before = identification();
    const int handle = serial.Handle();
    detection.USBIn();
    // The search's tick comes during the session, and is put off.
    ASSERT_TRUE(testsupport::RunTimersDueWithin(10 * detection.Timeouts.RetryMs));
    EXPECT_FALSE(detection.Busy());
    EXPECT_EQ(identification(), before) << Said();
    EXPECT_EQ(serial.Handle(), handle);
    EXPECT_TRUE(serial.Connected());
    EXPECT_TRUE(screen->ReaderRunning());

    // Once the session is over, the port search runs and identifies the scanner.
    screen->btnBackClick();
    ASSERT_TRUE(WaitClosed()) << Said();
    ASSERT_TRUE(SpinUntil([&] { return CountRequests(reqIdentify) > std::get<2>(before); }))
        << Said();
    ASSERT_TRUE(SpinUntil([&] { return !detection.Busy() && !detection.TmrRead()->isActive(); }));
    EXPECT_GT(CountRequests(reqReadSerial), 0);
}

TEST_F(DiagnosisFixture, BackDuringAHalfReceivedFrame) {
    timeouts.FrameTailMs = 10000;
    StartScanner();
    ASSERT_TRUE(OpenActive()) << Said();
    const int resets = CountRequests(reqReset);
    // The first bytes of an identity answer; its rest never comes.
    const std::size_t sent = scanner->BytesSent();
    scanner->SendGarbage({0x08, 0x14, 0x04});
    ASSERT_TRUE(SpinUntil([&] { return scanner->BytesSent() >= sent + 3; }));
    // The reader keeps them queued while it waits for the frame's tail.
    ASSERT_TRUE(SpinUntil([&] { return serial.BytesIn() >= 3; }));
    screen->btnBackClick();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_EQ(CountRequests(reqReset), resets + 1);
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(serial.Connected());
    EXPECT_FALSE(ScannerHold::Held());
    // Pressed again on a closed screen, Back does nothing.
    screen->btnBackClick();
    EXPECT_EQ(CountRequests(reqReset), resets + 1);
}

TEST_F(DiagnosisFixture, BackClosesTheMessageWindowFirst) {
    sim::Scenario s;
    s.messages = {Message(ansMessage, 100, 4)};
    StartScanner(s);
    ASSERT_TRUE(OpenActive()) << Said();
    ASSERT_TRUE(SpinUntil([this] { return screen->DiagMsgForm != nullptr; })) << Said();
    const QPointer<QWidget> message = screen->DiagMsgForm.data();
    screen->btnBackClick();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_FALSE(message);
    ASSERT_FALSE(presenter.windows.empty());
    EXPECT_EQ(presenter.windows.back().msg, Text("IDS_37"));
    EXPECT_EQ(presenter.liveBefore.back(), 0);
    EXPECT_EQ(presenter.LiveWindows(), 0);
}

} // namespace
} // namespace diagtest
