// A scanner that answers nothing, identified with the real time-outs through its whole retry
// series (six identifications): how late the main thread serves a 10 ms timer and a posted click
// meanwhile. The identification's exchanges run on their own thread, so both should stay well
// under 50 ms.

#include "data/ScriptedDialogPresenter.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "shell/scanner/ScannerDetection.h"
#include "sim/ScannerSimulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Computes a nearest-rank percentile on a sorted copy: rank ceil(p/100 × n), counted from one and
// clamped to the list. Example: 250 samples at p = 99 give rank ceil(247.5) = 248, the 248th
// smallest. An empty list gives 0.
double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const auto at = static_cast<std::size_t>(std::ceil(p / 100.0 * static_cast<double>(v.size())));
    return v[std::min(v.size() - 1, at == 0 ? 0 : at - 1)];
}

// An empty list gives 0 rather than dereferencing the end iterator.
double Max(const std::vector<double>& v) {
    return v.empty() ? 0 : *std::max_element(v.begin(), v.end());
}

// The press and release at the button's centre are posted, not sent. The click is then handled
// only when the main thread's event loop next runs, and that delay is what clickLate records.
void PostClick(QPushButton& button) {
    const QPointF at = QRectF(button.rect()).center();
    const QPointF global = button.mapToGlobal(at);
    QCoreApplication::postEvent(&button,
                                new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(&button,
                                new QMouseEvent(QEvent::MouseButtonRelease, at, global,
                                                Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
}

void BM_SilentScannerRetrySeries(benchmark::State& state) {
    std::vector<double> timerLate, clickLate;
    int identifications = 0;
    for (auto _ : state) {
        sim::Scenario silent;
        // This single rule with the Silence action is what makes the scanner answer nothing.
        silent.faultRules = {sim::FaultRule{-1, sim::FaultRule::Action::Silence, 0, -1, 0}};
        sim::ScannerSimulator scanner(silent);
        std::string error;
        if (!scanner.Start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        QTemporaryDir dir;
        ScriptedDialogPresenter presenter;
        TDiagFLX settings(dir.filePath(QStringLiteral("Motrix3.dat")), QByteArray(16, 'k'));
        TLangDispatcher languages;
        TSerial serial;
        TFrame frame;
        frame.SetValidaFrame(true);
        ScannerDetection detection(serial, frame, settings, languages);
        const QString port = QString::fromStdString(scanner.SlavePath());
        // The detection is offered only the simulator's port, so every identification targets it.
        detection.ListPorts = [port] { return QStringList{port}; };
        // Each non-empty status notice counts as one identification.
        detection.StatusNotice = [&identifications](const QString& text) {
            identifications += text.isEmpty() ? 0 : 1;
        };

        QPushButton button(QStringLiteral("click"));
        button.resize(120, 40);
        button.show();
        // The button is shown and its pending events are handled before the clock starts.
        QCoreApplication::processEvents();
        QElapsedTimer clock;
        clock.start();
        // A posted value of -1 means no click is pending; the clicked handler resets it to -1
        // after recording the delay in ms.
        qint64 posted = -1;
        QObject::connect(&button, &QPushButton::clicked, [&] {
            clickLate.push_back(static_cast<double>(clock.nsecsElapsed() - posted) / 1e6);
            posted = -1;
        });
        QTimer tick;
        // Lateness is the time between ticks minus the 10 ms interval, floored at 0. Example: 23
        // ms between ticks records 13 ms.
        tick.setTimerType(Qt::PreciseTimer);
        tick.setInterval(10);
        qint64 last = clock.nsecsElapsed();
        int ticks = 0;
        bool started = false;
        QObject::connect(&tick, &QTimer::timeout, [&] {
            const qint64 now = clock.nsecsElapsed();
            // Measured from the first identification on (the button's first paint comes before).
            started = started || detection.Busy();
            if (started)
                timerLate.push_back(std::max(0.0, static_cast<double>(now - last) / 1e6 - 10.0));
            last = now;
            // A click every 50 ms, once the one before has been handled.
            if (started && ++ticks % 5 == 0 && posted < 0) {
                posted = clock.nsecsElapsed();
                PostClick(button);
            }
        });
        tick.start();
        // This call starts the identification series; the loop below keeps the main thread serving
        // events while it runs.
        detection.USBIn();
        QEventLoop loop;
        QTimer check;
        check.setInterval(100);
        QObject::connect(&check, &QTimer::timeout, [&] {
            started = started || detection.Busy();
            // The loop ends once the detection has been busy and is now idle with its read timer
            // stopped. This is checked every 100 ms; started keeps it from quitting before the
            // series begins.
            if (started && !detection.Busy() && !detection.TmrRead()->isActive())
                loop.quit();
        });
        check.start();
        loop.exec();
        tick.stop();
    }
    // The counters cover every iteration, and only one runs.
    state.counters["identifications"] = identifications;
    state.counters["timer_late_max_ms"] = Max(timerLate);
    state.counters["timer_late_p99_ms"] = Percentile(timerLate, 99);
    state.counters["click_late_max_ms"] = Max(clickLate);
    state.counters["click_late_p99_ms"] = Percentile(clickLate, 99);
    state.counters["clicks"] = static_cast<double>(clickLate.size());
}

// The single run lasts the whole retry series, so results are reported in seconds.
BENCHMARK(BM_SilentScannerRetrySeries)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
