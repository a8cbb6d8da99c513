#pragma once

// The diagnosis screen against the simulator: the demo catalogue, a usage log and settings in a
// temporary folder, the shared texts, a scripted presenter, the simulator's port as the scanner
// port, and short time-outs.

#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "diagnosis/TfrmDiag.h"
#include "link/ScannerHold.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "motrix3_demo.h"
#include "sim/ScannerSimulator.h"
#include "tests/common/LongNames.h"
#include "tests/common/RecordingSink.h"
#include "tests/common/SpinUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeWidget>

#include <functional>
#include <memory>

namespace diagtest {

using testsupport::SpinUntil;

inline DiagTimeouts ShortTimeouts() {
    DiagTimeouts t;
    t.InitDelayMs = 10;
    t.PortAttemptPauseMs = 20;
    t.ResetMs = 400;
    t.IdentifyMs = 800;
    t.AdapterMs = 800;
    t.ProgrammeAckMs = 800;
    t.ProgrammeLoadMs = 400;
    t.ProgrammeBoundMs = 1500;
    t.VersionMs = 800;
    t.BusyPauseMs = 50;
    t.VersionBoundMs = 3000;
    t.ModelMs = 600;
    t.ModelTries = 3;
    t.InfoMs = 600;
    t.LinkReadMs = 600;
    t.LinkAckBoundMs = 1500;
    t.LinkAnswerBoundMs = 2500;
    t.FaultAnswerBoundMs = 1500;
    t.FailureMessageMs = 50;
    t.CloseDelayMs = 20;
    t.ProtocolResetMs = 600;
    t.BackResetMs = 800;
    t.LockMs = 2000;
    return t;
}

// A presenter whose message dialogs can run something while they are up (as a modal dialog's
// event loop runs timers and device events).
class DiagPresenter : public ScriptedDialogPresenter {
public:
    int ShowMessage(const MessageRequest& request) override {
        if (whileShown)
            whileShown(request);
        return ScriptedDialogPresenter::ShowMessage(request);
    }
    std::function<void(const MessageRequest&)> whileShown;

    // Non-modal windows: each one handed out (null once its screen freed it), and how many of
    // the earlier ones were still open when it was asked for.
    QWidget* ShowMessageWindow(const QString& caption, const QString& msg, int dlgType) override {
        liveBefore.push_back(LiveWindows());
        QWidget* w = ScriptedDialogPresenter::ShowMessageWindow(caption, msg, dlgType);
        made.emplace_back(w);
        return w;
    }
    std::vector<QPointer<QWidget>> made;
    std::vector<int> liveBefore;
    int LiveWindows() const {
        int n = 0;
        for (const auto& w : made)
            n += w ? 1 : 0;
        return n;
    }

    bool Said(const QString& text) const {
        for (const auto& m : messages)
            if (m.Msg == text)
                return true;
        for (const auto& w : windows)
            if (w.msg == text)
                return true;
        return false;
    }
};

class DiagnosisFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        lang = std::make_unique<TLang>();
        Lang = lang.get();
        catalogue =
            std::make_unique<TDM>(TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE));
        ASSERT_TRUE(catalogue->Open()) << qPrintable(catalogue->LastError());
        usage = std::make_unique<TDM>(TDM::Kind::UsageLog, dir.filePath(QStringLiteral("uso.db")));
        ASSERT_TRUE(usage->CheckStat());
        DM = catalogue.get();
        DM2 = usage.get();
        settings = std::make_unique<TDiagFLX>(dir.filePath(QStringLiteral("Motrix3.dat")),
                                              QByteArray(16, 'k'));
        settings->setIdioma(1);
        settings->setNrSerie(1234567);
        ASSERT_TRUE(settings->SaveToFile());
        DiagFLX = settings.get();
        frame.SetValidaFrame(true);
        KeepAlive.SetTimeout(0.3);
        KeepAlive.SetEnabled(false);
        inputs.id_montadora = 1;
        inputs.id_grupomodelo = 10;
        inputs.id_modelo = 102;
        inputs.id_sistema = 102;
        inputs.cAdaptador = 1;
        inputs.codigoModeloDiag = 1205;
        inputs.progMultiplex = QStringLiteral("MX0101020300");
        inputs.adaptadorimagem = QStringLiteral("obd16.png");
        inputs.titulo = QStringLiteral("Demo > Injeção");
    }

    void TearDown() override {
        screen.reset();
        serial.Close();
        if (scanner)
            scanner->Stop();
        KeepAlive.SetEnabled(false);
        KeepAlive.SetTimeout(1.0);
        qunsetenv("MOTRIX3_SCANNER_PORT");
        DiagFLX = nullptr;
        DM = nullptr;
        DM2 = nullptr;
        Lang = nullptr;
    }

    // The long-name catalogue in place of the demo one.
    void UseLongNameCatalogue() {
        catalogue = testsupport::OpenLongNameCatalogue(dir.filePath(QStringLiteral("long.db")));
        ASSERT_NE(catalogue, nullptr);
        DM = catalogue.get();
    }

    void StartScanner(sim::Scenario scenario = {}) {
        scanner = std::make_unique<sim::ScannerSimulator>(std::move(scenario));
        std::string error;
        ASSERT_TRUE(scanner->Start(&error)) << error;
        qputenv("MOTRIX3_SCANNER_PORT", QByteArray::fromStdString(scanner->SlavePath()));
    }

    // Shows the screen; the start runs from its timer.
    TfrmDiag& Open() {
        screen = std::make_unique<TfrmDiag>(serial, frame);
        screen->Timeouts = timeouts;
        screen->SetInputs(inputs);
        screen->show();
        return *screen;
    }

    // Shows the screen and waits until the link is active and the controls are enabled.
    bool OpenActive() {
        Open();
        return SpinUntil([this] {
            return screen->ProgressLabelIndex == 6 && screen->btnBack->isEnabled() &&
                   !screen->lblInfo->text().isEmpty();
        });
    }

    bool Closed() const { return screen && screen->isHidden(); }
    bool WaitClosed(int ms = 10000) {
        return SpinUntil([this] { return Closed(); }, ms);
    }

    // Commands of the frames the program sent, in order (an acknowledgement reads 0x55).
    std::vector<int> Requests() const {
        std::vector<int> out;
        for (const auto& e : scanner->transcript().Entries())
            if (e.direction == sim::TranscriptEntry::Direction::In &&
                e.kind == sim::TranscriptEntry::Kind::Frame)
                out.push_back(e.Command());
        return out;
    }
    int CountRequests(int cmd) const {
        int n = 0;
        for (int c : Requests())
            n += c == cmd;
        return n;
    }
    // The program's acknowledgements of the scanner's frames cmd.
    int CountAcks(std::uint8_t cmd) const {
        int n = 0;
        for (const auto& e : scanner->transcript().Entries())
            n += e.direction == sim::TranscriptEntry::Direction::In && e.IsAckOf(cmd);
        return n;
    }
    // The payloads (bytes after the command) of the program's requests cmd.
    std::vector<sim::Bytes> Payloads(int cmd) const {
        std::vector<sim::Bytes> out;
        for (const auto& e : scanner->transcript().Entries())
            if (e.direction == sim::TranscriptEntry::Direction::In &&
                e.kind == sim::TranscriptEntry::Kind::Frame && e.Command() == cmd &&
                e.bytes.size() >= 4)
                out.emplace_back(e.bytes.begin() + 2, e.bytes.end() - 2);
        return out;
    }

    // Rows of the usage log's function table: (function, text).
    std::vector<std::pair<int, QString>> LogRows() const {
        std::vector<std::pair<int, QString>> rows;
        QSqlQuery q(usage->Database());
        q.exec(QStringLiteral("select * from \"0001\""));
        while (q.next())
            rows.emplace_back(q.value(QStringLiteral("funcao")).toInt(),
                              q.value(QStringLiteral("aux")).toString());
        return rows;
    }

    QString Text(const char* key) const { return screen->Text(key); }

    // Everything the presenter was asked to show, for failure reports.
    std::string Said() const {
        std::string out = "\nshown:";
        for (const auto& m : presenter.messages)
            out += " [" + m.Msg.toStdString() + "]";
        for (const auto& w : presenter.windows)
            out += " {" + w.msg.toStdString() + "}";
        out += "\nsent:";
        for (int c : Requests())
            out += " " + std::to_string(c);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<TLang> lang;
    std::unique_ptr<TDM> catalogue, usage;
    std::unique_ptr<TDiagFLX> settings;
    DiagPresenter presenter;
    TFrame frame;
    // Declared before the channel, which outlives it.
    RecordingSink traffic;
    TSerial serial;
    std::unique_ptr<sim::ScannerSimulator> scanner;
    std::unique_ptr<TfrmDiag> screen;
    DiagTimeouts timeouts = ShortTimeouts();
    TDiagInputs inputs;
};

} // namespace diagtest
