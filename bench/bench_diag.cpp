// The diagnosis screen against the simulator on the offscreen platform: the time from the screen
// shown to "Protocolo Ativo" (paced at the line's real rate, beside its floor), and the longest
// gap between two turns of the main thread's event loop during the start and while 255 faults
// are shown.

#include "bench/BenchSession.h"
#include "diagnosis/TfrmDiag.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "sim/ScannerSimulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <algorithm>
#include <memory>

namespace {

// Measures the longest gap between two turns of the event loop while it runs.
struct GapWatch {
    QElapsedTimer sinceTurn;
    QTimer timer;
    qint64 maxMs = 0;
    GapWatch() {
        timer.setInterval(0);
        QObject::connect(&timer, &QTimer::timeout,
                         [this] { maxMs = std::max(maxMs, sinceTurn.restart()); });
        sinceTurn.start();
        timer.start();
    }
};

TDiagInputs DemoInputs() {
    TDiagInputs in;
    in.id_modelo = 102;
    in.id_sistema = 107; // no extra question: nothing waits for a person
    in.cAdaptador = 1;
    in.codigoModeloDiag = 1206;
    in.progMultiplex = QStringLiteral("MX0101020300");
    in.titulo = QStringLiteral("bench");
    return in;
}

// The simulator, the program's link and the diagnosis screen for the demo vehicle.
struct DemoSession {
    sim::ScannerSimulator scanner;
    TSerial serial;
    TFrame frame;
    std::unique_ptr<TfrmDiag> screen;
    std::string error;

    explicit DemoSession(const sim::Scenario& scenario) : scanner(scenario) {
        if (!scanner.Start(&error))
            return;
        qputenv("MOTRIX3_SCANNER_PORT", QByteArray::fromStdString(scanner.SlavePath()));
        frame.SetValidaFrame(true);
        screen = std::make_unique<TfrmDiag>(serial, frame);
        screen->SetInputs(DemoInputs());
    }
    // Shows the screen and waits for the link; false (and error set) when it did not come.
    bool ShowUntilActive() {
        screen->show();
        if (SpinUntil(
                [&] { return screen->ProgressLabelIndex == 6 && screen->btnFalhas->isEnabled(); },
                30000))
            return true;
        error = "the link did not become active";
        return false;
    }
    ~DemoSession() {
        if (screen && screen->isVisible()) {
            screen->btnBackClick();
            SpinUntil([&] { return screen->isHidden(); }, 10000);
        }
    }
};

void BM_ShownToProtocolActive(benchmark::State& state) {
    BenchGlobals g;
    g.presenter.dataEntries.assign(64, {2, QString()}); // the year question is cancelled
    sim::Scenario scenario;
    scenario.paced = true;
    double seconds = 0;
    qint64 maxGap = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        DemoSession session(scenario);
        GapWatch gaps;
        QElapsedTimer t;
        t.start();
        if (!session.error.empty() || !session.ShowUntilActive()) {
            state.SkipWithError(session.error.c_str());
            return;
        }
        seconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
        maxGap = std::max(maxGap, gaps.maxMs);
        bytes += session.scanner.BytesSent();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["shown_to_active_s"] = seconds / n;
    state.counters["scanner_bytes"] = static_cast<double>(bytes) / n;
    state.counters["max_event_gap_ms"] = static_cast<double>(maxGap);
}

void BM_ShowFaults(benchmark::State& state) {
    BenchGlobals g;
    g.presenter.dataEntries.assign(64, {2, QString()});
    sim::Scenario scenario;
    // 255 faults of the system's group, known and unknown codes mixed.
    for (int i = 0; i < 255; ++i)
        scenario.faults.push_back({0, static_cast<std::uint8_t>(i & 0xFF), 0, 0, 0, {}, 1, 0});
    DemoSession session(scenario);
    if (!session.error.empty() || !session.ShowUntilActive()) {
        state.SkipWithError(session.error.c_str());
        return;
    }
    TfrmDiag& screen = *session.screen;
    qint64 maxGap = 0;
    int rows = 0;
    for (auto _ : state) {
        GapWatch gaps;
        screen.btnFalhasClick();
        if (!SpinUntil([&] { return screen.btnFalhas->isEnabled(); }, 30000)) {
            state.SkipWithError("no fault answer");
            return;
        }
        maxGap = std::max(maxGap, gaps.maxMs);
        rows = screen.LVFalhas->topLevelItemCount();
    }
    state.counters["rows"] = rows;
    state.counters["max_event_gap_ms"] = static_cast<double>(maxGap);
}

} // namespace

BENCHMARK(BM_ShownToProtocolActive)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_ShowFaults)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
