// The diagnosis session's start against the simulator: the exchanges in order, the progress
// list, the questions, and every way the start fails or runs into its bounds.

#include "DiagnosisTestSupport.h"

#include "link/FrameCommands.h"
#include "link/monitor/TfrmDebug.h"
#include "ui/SerialDebug.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <QPushButton>

namespace diagtest {
namespace {

using Action = sim::FaultRule::Action;

TEST_F(DiagnosisFixture, HappyPathOpensTheSessionInOrder) {
    StartScanner();
    presenter.buttons = {1}; // the system's question: first answer
    ASSERT_TRUE(OpenActive());

    // Reset, identity, adapter, programme (acknowledged, loaded, its load acknowledged), version,
    // model, the question's answer, the link, then the control unit's identity.
    const std::vector<int> expected = {0x74, 0x72, 0x61, 0xB3, 0x55, 0x0F, 0x11, 0x40, 0x12, 0x14};
    std::vector<int> sent = Requests();
    sent.resize(std::min(sent.size(), expected.size()));
    EXPECT_EQ(sent, expected);
    ASSERT_EQ(Payloads(0xB3).size(), 1u);
    const sim::Bytes b3 = Payloads(0xB3)[0];
    EXPECT_EQ(std::string(b3.begin() + 2, b3.end() - 1), "00102.flx");

    EXPECT_EQ(screen->ProgressLabelIndex, 6);
    EXPECT_EQ(screen->pnlVersaoSW->text(), Text("IDS_87") + QStringLiteral("FLX 3.02"));
    EXPECT_EQ(screen->lblMultiplex->text(), Text("IDS_85") + QStringLiteral("1) MX0101020300"));
    EXPECT_TRUE(screen->lblInfo->text().startsWith(Text("IDS_31")) ||
                !screen->lblInfo->text().isEmpty());
    // Groups of model 102, system 102: faults, parameters, both lists, adjustments, actuators.
    EXPECT_TRUE(screen->btnFalhas->isEnabled());
    EXPECT_TRUE(screen->btnContinuo->isEnabled());
    EXPECT_TRUE(screen->btnAjustes->isEnabled());
    EXPECT_TRUE(screen->btnAtuadores->isEnabled());
    EXPECT_FALSE(screen->btnImprimeFalhas->isEnabled());
    EXPECT_EQ(settings->UltimoSistema(), 102);
    ASSERT_FALSE(LogRows().empty());
    EXPECT_EQ(LogRows().front().first, 0);
    QSqlQuery recent(usage->Database());
    ASSERT_TRUE(
        recent.exec(QStringLiteral("select count(*) from \"0000\" where id_sistema = 102")));
    ASSERT_TRUE(recent.next());
    EXPECT_EQ(recent.value(0).toInt(), 1);

    // The question went out with the first answer's code.
    ASSERT_EQ(presenter.messages.size(), 1u);
    EXPECT_TRUE(presenter.messages[0].Msg.endsWith(QLatin1Char('?')));
    EXPECT_FALSE(scanner->State().infoAnswers.empty());
    EXPECT_TRUE(ScannerHold::Held());
}

struct StartFailure {
    const char* name;
    std::function<void(sim::Scenario&)> scenario;
    std::function<void(DiagnosisFixture&)> arrange; // after the scanner started
    const char* textKey;                            // the message shown before the screen closes
};

class StartFailures : public DiagnosisFixture,
                      public ::testing::WithParamInterface<StartFailure> {};

TEST_P(StartFailures, ShowTheirMessageAndClose) {
    sim::Scenario scenario;
    if (GetParam().scenario)
        GetParam().scenario(scenario);
    StartScanner(std::move(scenario));
    if (GetParam().arrange)
        GetParam().arrange(*this);
    Open();
    ASSERT_TRUE(WaitClosed(15000));
    EXPECT_TRUE(presenter.Said(Text(GetParam().textKey))) << GetParam().textKey << Said();
    EXPECT_FALSE(screen->ReaderRunning());
    EXPECT_FALSE(ScannerHold::Held());
}

const StartFailure kStartFailures[] = {
    {"ResetUnanswered", nullptr,
     [](DiagnosisFixture& f) {
         f.scanner->AddFaultRule({0x74, Action::Silence, 0, -1, 0});
     },
     "IDS_81"},
    {"OldFirmware",
     [](sim::Scenario& s) {
         s.identity.deviceType = 4;
         s.identity.firmware = 0x0300;
     },
     nullptr, "IDS_127"},
    {"ProgrammeRefused", [](sim::Scenario& s) { s.programmeAccepted = false; }, nullptr, "IDS_118"},
    {"ModelRefused", [](sim::Scenario& s) { s.modelAccepted = false; }, nullptr, "IDS_88"},
    {"ProgrammeNeverLoaded", nullptr,
     [](DiagnosisFixture& f) {
         sim::FaultRule r{0xB3, Action::Silence, 0, -1, 0};
         r.answer = 1;
         f.scanner->AddFaultRule(r);
     },
     "SEM_RESPOSTA"},
    {"ModelAnsweredByAnotherFrame", nullptr,
     [](DiagnosisFixture& f) {
         sim::FaultRule r{0x11, Action::Replace, 0, -1, 0x0F};
         f.scanner->AddFaultRule(r);
     },
     "SEM_RESPOSTA"},
    {"VersionAlwaysBusy", [](sim::Scenario& s) { s.versionBusyCount = 100000; }, nullptr,
     "SEM_OCUPADO"},
    {"LinkNeverAcknowledged", nullptr,
     [](DiagnosisFixture& f) {
         f.scanner->AddFaultRule({0x12, Action::Silence, 0, -1, 0});
     },
     "SEM_RESPOSTA"},
    {"HangUpDuringTheStart", nullptr,
     [](DiagnosisFixture& f) {
         f.scanner->AddFaultRule({0x0F, Action::HangUp, 0, 1, 0});
     },
     "IDS_33"},
};

INSTANTIATE_TEST_SUITE_P(Diagnosis, StartFailures, ::testing::ValuesIn(kStartFailures),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(DiagnosisFixture, PortAttemptsWithoutAUsbScanner) {
    // No USB scanner: without a Bluetooth port one attempt and "not found"; with one that cannot
    // be opened four attempts and "could not open".
    struct Case {
        bool bluetooth;
        int attempts;
        const char* textKey;
    };
    for (const Case c : {Case{false, 1, "IDS_79"}, Case{true, 4, "IDS_80"}}) {
        SCOPED_TRACE(c.textKey);
        qputenv("MOTRIX3_SCANNER_PORT", QByteArray());
        settings->setBTCommPort(c.bluetooth ? dir.filePath(QStringLiteral("no-such-port"))
                                            : QString());
        settings->SaveToFile();
        presenter.windows.clear();
        Open();
        ASSERT_TRUE(WaitClosed());
        int attempts = 0;
        for (const auto& w : presenter.windows)
            attempts += w.msg.startsWith(Text("IDS_78"));
        EXPECT_EQ(attempts, c.attempts);
        EXPECT_TRUE(presenter.Said(Text(c.textKey)));
        screen.reset();
    }
}

// A scanner that does not answer the identity request: the firmware gate judges what the codec
// holds from an earlier identification, and with nothing held the start goes on.
TEST_F(DiagnosisFixture, UnansweredIdentityIsJudgedByTheValuesAlreadyHeld) {
    StartScanner();
    scanner->AddFaultRule({0x72, Action::Silence, 0, -1, 0});
    presenter.buttons = {1};
    ASSERT_TRUE(OpenActive()) << Said();
    EXPECT_EQ(CountRequests(0x72), 1);
    EXPECT_FALSE(presenter.Said(Text("SEM_RESPOSTA"))) << Said();
}

TEST_F(DiagnosisFixture, UnansweredIdentityKeepsTheEarlierScannersFirmwareGate) {
    sim::Scenario s;
    s.identity.deviceType = 4;
    s.identity.firmware = 0x0300;
    StartScanner(s);
    Open();
    ASSERT_TRUE(WaitClosed()) << Said();
    ASSERT_TRUE(presenter.Said(Text("IDS_127"))) << Said();

    // The same scanner, silent this time: its old firmware still ends the start.
    presenter.windows.clear();
    scanner->AddFaultRule({0x72, Action::Silence, 0, -1, 0});
    Open();
    ASSERT_TRUE(WaitClosed()) << Said();
    EXPECT_EQ(CountRequests(0x72), 2);
    EXPECT_TRUE(presenter.Said(Text("IDS_127"))) << Said();
    EXPECT_FALSE(presenter.Said(Text("SEM_RESPOSTA"))) << Said();
}

TEST_F(DiagnosisFixture, OlderScannerWithAdapterErrorGoesOn) {
    sim::Scenario s;
    s.identity.deviceType = 3;
    s.adapterError = true;
    StartScanner(s);
    inputs.progMultiplex = QStringLiteral("0A0101020300");
    ASSERT_TRUE(OpenActive());
    EXPECT_EQ(screen->lblMultiplex->text(), QStringLiteral("Erro Programação Multiadaptador !"));
    EXPECT_EQ(CountRequests(0x60), 1);
    EXPECT_EQ(CountRequests(0x61), 0);
}

TEST_F(DiagnosisFixture, UnbuildableProgrammingStringSendsNothing) {
    sim::Scenario s;
    s.identity.deviceType = 3;
    StartScanner(s);
    inputs.progMultiplex = QStringLiteral("MA0101020300");
    ASSERT_TRUE(OpenActive());
    EXPECT_EQ(screen->lblMultiplex->text(), QStringLiteral("Erro Programação Multiadaptador !"));
    EXPECT_EQ(CountRequests(0x60), 0);
}

TEST_F(DiagnosisFixture, BusyVersionIsAskedAgainAfterAPause) {
    sim::Scenario s;
    s.versionBusyCount = 2;
    StartScanner(s);
    ASSERT_TRUE(OpenActive());
    EXPECT_EQ(CountRequests(0x0F), 3);
    EXPECT_EQ(screen->pnlVersaoSW->text(), Text("IDS_87") + QStringLiteral("FLX 3.02"));
}

TEST_F(DiagnosisFixture, SilentVersionShowsNoEarlierVersion) {
    StartScanner();
    frame.SetVersaoSW(QStringLiteral("FLX 9.99"));
    scanner->AddFaultRule({0x0F, Action::Silence, 0, -1, 0});
    ASSERT_TRUE(OpenActive());
    EXPECT_EQ(screen->pnlVersaoSW->text(), Text("IDS_87"));
}

TEST_F(DiagnosisFixture, YearAndQuestions) {
    // Model 101, system 525 asks for the year; the question of 102/102 closed without a choice
    // answers with its second code.
    struct Case {
        int modelo, sistema;
        std::deque<DataEntryResult> year;
        std::deque<int> buttons;
        bool yearSent;
        int answerButton; // 0: no question
    };
    const Case cases[] = {
        {101, 525, {{1, QStringLiteral("2017")}}, {}, true, 0},
        {101, 525, {{2, QString()}}, {}, false, 0},
        {102, 102, {}, {0}, false, 2},
        {102, 102, {}, {2}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.modelo << "/" << c.sistema);
        StartScanner();
        inputs.id_modelo = c.modelo;
        inputs.id_sistema = c.sistema;
        presenter.dataEntries = c.year;
        presenter.buttons = c.buttons;
        presenter.messages.clear();
        ASSERT_TRUE(OpenActive());
        EXPECT_EQ(CountRequests(0x43), c.yearSent ? 1 : 0);
        if (c.yearSent) {
            EXPECT_EQ(scanner->State().year, 2017);
        }
        if (c.answerButton != 0) {
            ASSERT_FALSE(scanner->State().infoAnswers.empty());
            QSqlQuery q(catalogue->Database());
            q.exec(QStringLiteral("select codigo_resultado_opcao from opcoes_sistema_selecionado "
                                  "where codigo_info = 1 and codigo_idioma = 1"));
            std::vector<int> codes;
            while (q.next())
                codes.push_back(q.value(0).toInt());
            ASSERT_GE(codes.size(), 2u);
            EXPECT_EQ(scanner->State().infoAnswers.back().second,
                      static_cast<std::uint8_t>(codes[c.answerButton - 1]));
        }
        screen->btnBackClick();
        ASSERT_TRUE(WaitClosed());
        screen.reset();
        serial.Close();
        scanner->Stop();
        scanner.reset();
    }
}

} // namespace
} // namespace diagtest

namespace diagtest {
namespace {

TEST_F(DiagnosisFixture, GraphListSelectAllStripScrollingAndSerialDebug) {
    StartScanner();
    presenter.buttons = {1};
    TfrmDebug monitor;
    SetTrafficMonitor(&monitor);
    // Serial number 1234567 lies inside (1234000, 1235000) only.
    struct Range {
        qint64 low, high;
        bool shown;
    };
    for (const Range r : {Range{1234000, 1235000, true}, Range{1234567, 1235000, false}}) {
        screen.reset();
        timeouts = ShortTimeouts();
        screen = std::make_unique<TfrmDiag>(serial, frame);
        screen->Timeouts = timeouts;
        screen->SerialDebugRange = {true, r.low, r.high};
        screen->SetInputs(inputs);
        screen->show();
        ASSERT_TRUE(SpinUntil([this] { return screen->btnBack->isEnabled(); }));
        EXPECT_EQ(screen->btnSerialDebug->isVisible(), r.shown);
        if (r.shown)
            break;
        screen->btnBackClick();
        ASSERT_TRUE(WaitClosed());
    }

    // Pressed twice: the one monitor, traffic logging on.
    screen->btnSerialDebug->click();
    screen->btnSerialDebug->click();
    EXPECT_TRUE(monitor.isVisible());
    EXPECT_TRUE(serial.Debug());
    EXPECT_EQ(QApplication::topLevelWidgets().count(&monitor), 1);

    // The graph list's select-all row ticks and unticks every row, and says what a click does.
    QTreeWidget* vg = screen->LVParamVG;
    ASSERT_GT(vg->topLevelItemCount(), 1);
    QTreeWidgetItem* all = vg->topLevelItem(0);
    EXPECT_TRUE(all->text(0).isEmpty());
    screen->LVParamVGClick(all);
    EXPECT_EQ(all->text(1), Text("IDS_89"));
    for (int i = 0; i < vg->topLevelItemCount(); ++i)
        EXPECT_EQ(vg->topLevelItem(i)->checkState(1), Qt::Checked);
    screen->LVParamVGClick(all);
    EXPECT_EQ(all->text(1), Text("IDS_62"));
    for (int i = 0; i < vg->topLevelItemCount(); ++i)
        EXPECT_EQ(vg->topLevelItem(i)->checkState(1), Qt::Unchecked);
    // One row clicked twice: ticked, then not; the select-all row stays as it was.
    screen->LVParamVGClick(vg->topLevelItem(1));
    EXPECT_EQ(vg->topLevelItem(1)->checkState(1), Qt::Checked);
    screen->LVParamVGClick(vg->topLevelItem(1));
    EXPECT_EQ(vg->topLevelItem(1)->checkState(1), Qt::Unchecked);
    EXPECT_EQ(all->checkState(1), Qt::Unchecked);
    // A click on a row's tick box itself ticks it once: the list does not tick it back.
    const QPoint box(vg->header()->sectionPosition(1) + 8,
                     vg->visualItemRect(vg->topLevelItem(2)).center().y());
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent click(type, box, vg->viewport()->mapToGlobal(box), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QApplication::sendEvent(vg->viewport(), &click);
    }
    EXPECT_EQ(vg->topLevelItem(2)->checkState(1), Qt::Checked);

    // The left arrow goes on by 100 and stops at the end; the right arrow goes back to 0.
    screen->resize(1366, 768);
    QScrollBar* bar = screen->ScrollBox->horizontalScrollBar();
    // The scroll area takes the new size when its layout runs.
    ASSERT_TRUE(SpinUntil([bar] { return bar->maximum() > 100; })) << bar->maximum();
    QKeyEvent left(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
    QApplication::sendEvent(screen.get(), &left);
    EXPECT_EQ(bar->value(), 100);
    for (int i = 0; i < 100; ++i)
        QApplication::sendEvent(screen.get(), &left);
    EXPECT_EQ(bar->value(), bar->maximum());
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    for (int i = 0; i < 100; ++i)
        QApplication::sendEvent(screen.get(), &right);
    EXPECT_EQ(bar->value(), 0);
    SetTrafficMonitor(nullptr);
}

} // namespace
} // namespace diagtest

namespace diagtest {
namespace {

TEST_F(DiagnosisFixture, CatalogueErrorWhileFillingTheListsClosesTheScreen) {
    StartScanner();
    const QString copy = dir.filePath(QStringLiteral("catalogo.db"));
    ASSERT_TRUE(QFile::copy(QStringLiteral(MOTRIX3_DEMO_CATALOGUE), copy));
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    {
        TDM writable(TDM::Kind::UsageLog, copy);
        ASSERT_TRUE(writable.CheckStat());
        QSqlQuery q(writable.Database());
        ASSERT_TRUE(q.exec(QStringLiteral("drop table atuadores_view")));
    }
    catalogue = std::make_unique<TDM>(TDM::Kind::Catalogue, copy);
    ASSERT_TRUE(catalogue->Open());
    DM = catalogue.get();
    Open();
    ASSERT_TRUE(WaitClosed());
    ASSERT_FALSE(presenter.messages.empty());
    EXPECT_TRUE(presenter.messages[0].Msg.startsWith(Text("ERRO_CATALOGO")));
    // Nothing went to the scanner, and the port search may look at it again.
    EXPECT_TRUE(Requests().empty());
    EXPECT_FALSE(ScannerHold::Held());
}

} // namespace
} // namespace diagtest
