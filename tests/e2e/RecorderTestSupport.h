#pragma once

// A simulated scanner opened through the program's own serial channel, the shared texts, a
// scripted presenter and a temporary recordings folder: what the recorder's tests stand on.

#include "data/ScriptedDialogPresenter.h"
#include "data/TextTable.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/LineSettle.h"
#include "recorder/io/RecorderProgress.h"
#include "recorder/io/RecorderTimeouts.h"
#include "sim/ScannerSimulator.h"
#include "tests/common/PromptHook.h"
#include "tests/common/SpinUntil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

namespace rectest {

using sim::Bytes;

// Shortened, but generous enough for a loaded machine.
inline RecorderTimeouts ShortTimeouts() {
    RecorderTimeouts t;
    t.AnswerMs = 1500;
    t.DataAnswerMs = 1500;
    t.StallMs = 700;
    t.TransferBaseMs = 20000;
    t.ConfigChunkPauseMs = 5;
    return t;
}

inline Bytes Pattern(std::size_t size, std::uint8_t seed) {
    Bytes b(size);
    for (std::size_t i = 0; i < size; ++i)
        b[i] = static_cast<std::uint8_t>(seed + i * 7 + (i >> 8));
    return b;
}

// A progress window that asks to cancel once the position reaches cancelAt. It counts the times
// its event flags were asked for while it was not up: the real one lets clicks through only
// because its modality blocks every other window.
class ScriptedProgress : public TransferProgress {
public:
    void Start(const QString&, const QString& text, qint64 maximum) override {
        ++starts;
        texts.push_back(text);
        maxima.push_back(maximum);
        position = 0;
        shown = true;
    }
    void SetPosition(qint64 p) override { position = p; }
    bool Canceled() const override { return cancelAt >= 0 && position >= cancelAt; }
    void Finish() override {
        ++finishes;
        shown = false;
    }
    QEventLoop::ProcessEventsFlags EventFlags() const override {
        if (!shown)
            ++flagsWhileHidden;
        return QEventLoop::ExcludeUserInputEvents;
    }

    qint64 cancelAt = -1;
    qint64 position = 0;
    bool shown = false;
    mutable int flagsWhileHidden = 0;
    int starts = 0;
    int finishes = 0;
    QStringList texts;
    std::vector<qint64> maxima;
};

class ScannerFixture : public ::testing::Test {
public:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        lang = std::make_unique<TLang>();
        Lang = lang.get();
        frame.SetValidaFrame(true);
    }
    void TearDown() override {
        // A settle after a broken transfer would outlive this test's port.
        StopLineSettle();
        serial.Close();
        if (scanner)
            scanner->Stop();
        Lang = nullptr;
    }

    // Starts the simulator and opens its port.
    void StartScanner(sim::Scenario scenario = {}) {
        scanner = std::make_unique<sim::ScannerSimulator>(std::move(scenario));
        std::string error;
        ASSERT_TRUE(scanner->Start(&error)) << error;
        ASSERT_TRUE(serial.Open(QString::fromStdString(scanner->SlavePath())));
    }

    void Hold(const char* name, Bytes data) {
        scanner->PutFile(sim::SimFile{0, name, std::move(data)});
    }
    bool ScannerHas(const char* name) const { return scanner->File(0, name).has_value(); }

    // Commands of the frames the program sent, in order.
    std::vector<int> Requests() const {
        std::vector<int> out;
        for (const auto& e : scanner->transcript().Entries())
            if (e.direction == sim::TranscriptEntry::Direction::In &&
                e.kind == sim::TranscriptEntry::Kind::Frame)
                out.push_back(e.Command());
        return out;
    }
    std::size_t FileRequests(int cmd, const char* name) const {
        std::size_t n = 0;
        const std::string wanted(name);
        for (const auto& e : scanner->transcript().Entries()) {
            if (e.direction != sim::TranscriptEntry::Direction::In || e.Command() != cmd)
                continue;
            const std::string text(e.bytes.begin(), e.bytes.end());
            if (text.find(wanted) != std::string::npos)
                ++n;
        }
        return n;
    }

    QStringList Folder() const {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }
    QString Path(const QString& name) const { return QDir(dir.path()).filePath(name); }

    QTemporaryDir dir;
    std::unique_ptr<TLang> lang;
    ScriptedDialogPresenter presenter;
    TFrame frame;
    TSerial serial;
    std::unique_ptr<sim::ScannerSimulator> scanner;
};

using testsupport::PromptHook;

// Stands in for the scanner's answer to one request: the scanner's own answer to the nth (from 0)
// request cmd is withheld, and a frame with the same command and the given payload goes out in
// its place, with a good checksum.
class AnswerInstead {
public:
    AnswerInstead(sim::ScannerSimulator& scanner, std::uint8_t cmd, int nth, Bytes payload) {
        scanner.AddFaultRule({cmd, sim::FaultRule::Action::Silence, nth, 1, 0});
        FThread = std::thread([&scanner, cmd, nth, payload = std::move(payload)] {
            const auto isRequest = [cmd](const sim::TranscriptEntry& e) {
                return e.direction == sim::TranscriptEntry::Direction::In &&
                       e.kind == sim::TranscriptEntry::Kind::Frame && e.Command() == cmd;
            };
            std::size_t from = 0;
            for (int i = 0; i <= nth; ++i) {
                const long at =
                    scanner.transcript().WaitFor(isRequest, std::chrono::seconds(15), from);
                if (at < 0)
                    return;
                from = static_cast<std::size_t>(at) + 1;
            }
            scanner.SendFrame(cmd, payload);
        });
    }
    ~AnswerInstead() { FThread.join(); }
    AnswerInstead(const AnswerInstead&) = delete;
    AnswerInstead& operator=(const AnswerInstead&) = delete;

private:
    std::thread FThread;
};

using testsupport::SpinUntil;

} // namespace rectest
