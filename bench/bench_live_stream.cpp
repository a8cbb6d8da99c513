// The live screens against the simulator on the offscreen platform: the scanner's value stream
// at the line's full rate (and unpaced), counted against what the simulator sent; the time from
// a value leaving the scanner to the tile or the chart showing it; the main thread's share of a
// core; Back to the screen closed; and chart visits in a row.
//
// MOTRIX3_BENCH_LIVE_SECONDS sets the length of the saturated runs (default 60).

#include "bench/BenchSession.h"
#include "link/FrameCommands.h"
#include "link/ResponsiveWait.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "live/TcontFrame.h"
#include "live/TfrmContinuo.h"
#include "live/TfrmGraficos.h"
#include "live/TgraficoFrameUnificado.h"
#include "recorder/EnvelopeGraph.h"
#include "recorder/TgraficoFrame.h"
#include "session/SessionSteps.h"
#include "sim/ScannerSimulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Wave = sim::SimParameter::Wave;

// Runs the event loop idle for ms, as the program's own loop does (no busy turning).
void Spin(int ms) {
    // A local loop blocks the caller here while still delivering timers, port reads and paints;
    // the single-shot timer quits it after ms.
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// Unset, unreadable, zero or negative values all give 60, since qEnvironmentVariableIntValue
// returns 0 when the variable cannot be read as a number.
int Seconds() {
    const int s = qEnvironmentVariableIntValue("MOTRIX3_BENCH_LIVE_SECONDS");
    return s > 0 ? s : 60;
}

// Sums the user and system time of the calling thread only. The benchmarks read it on the main
// thread on both sides of a Spin, so the difference is the GUI thread's CPU over that spin. For
// example, 1 s 250000 µs user plus 0 s 500000 µs system gives 1.75.
double ThreadCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// The VmRSS figure is in KiB, so 204800 kB gives 200.0 MB. The result is 0 when no such line is
// read.
double RssMb() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return 0;
}

// The process's thread count from the same status file; 0 when the line is absent.
int Threads() {
    QFile f(QStringLiteral("/proc/self/status"));
    f.open(QIODevice::ReadOnly);
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("Threads:"))
            return line.mid(8).trimmed().toInt();
    return 0;
}

// Takes a sorted copy and the element at index p × (size − 1), truncated. With 200 latencies and p
// = 0.99 the index is 197.01 → 197; with one value every p returns it. An empty vector gives NaN,
// so the counter shows no figure rather than a false one.
double Percentile(std::vector<double> v, double p) {
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    return v[static_cast<std::size_t>(p * static_cast<double>(v.size() - 1))];
}

// One scanner, its session started as the diagnosis screen leaves it, and the live screen.
struct Session {
    // Declared first, so it is constructed first and destroyed last of the members.
    BenchGlobals globals;
    TFrame frame;
    TSerial serial;
    std::unique_ptr<sim::ScannerSimulator> scanner;
    std::unique_ptr<TfrmContinuo> live;

    // The simulator must be running before its slave path can be opened. The session steps then
    // run in order over that port, and the first one that isn't Ok ends the start with false.
    bool Start(sim::Scenario s, int tiles) {
        frame.SetValidaFrame(true);
        scanner = std::make_unique<sim::ScannerSimulator>(std::move(s));
        if (!scanner->Start() || !serial.Open(QString::fromStdString(scanner->SlavePath())))
            return false;
        frame.SetCodigoModeloDiag(1205);
        StepChannel ch = ResponsiveChannel(serial, frame);
        if (ResetScanner(ch, 3, 3000) != StepResult::Ok ||
            IdentifyScanner(ch, 5000) != StepResult::Ok ||
            LoadProgramme(ch, 102, 5000, 5000, 30000, [] {}) != StepResult::Ok ||
            SelectModel(ch, 1205, 10000, 3) != StepResult::Ok ||
            StartLink(ch, 10000, 30000) != StepResult::Ok)
            return false;
        TBufferCom buf(260);
        if (!WaitFrameResponsive(serial, buf, {ansLinkActive}, false, 5000))
            return false;
        // Keep-alive is enabled only once the link-active answer has arrived, and before the live
        // screen that is handed KeepAlive is built.
        KeepAlive.SetEnabled(true);
        live = std::make_unique<TfrmContinuo>(serial, frame, KeepAlive);
        live->ClearAllParams();
        // Codes 0x100 + i match the ones Stream gives the simulator, so tile i shows parameter i;
        // only the first tile gets true.
        for (int i = 0; i < tiles; ++i)
            live->AddParamContinuo(0x100 + i, QStringLiteral("P%1").arg(i), 0, 1e6, i == 0);
        live->resize(1920, 1000);
        live->show();
        // Waits up to 60 s for the live screen to report Running; the session counts as started
        // only then.
        return SpinUntil([this] { return live->state() == LiveScreen::State::Running; }, 60000);
    }

    // The live screen, which was given the port, the frame and KeepAlive, is destroyed before the
    // port closes. The simulator is stopped only if Start got as far as creating it, and the
    // shared KeepAlive is left disabled.
    ~Session() {
        live.reset();
        serial.Close();
        if (scanner)
            scanner->Stop();
        KeepAlive.SetEnabled(false);
    }
};

// A saturated stream: a counter on the first parameter, sines on the others.
sim::Scenario Stream(int parameters, int recordsPerFrame, bool paced) {
    // Parameter 0 is a counter, the value LatencyProbe maps back to its send time. The others are
    // sines around 100 with amplitude 50 and periods of 1000 ms, 1100 ms and so on. With paced
    // false the simulator sends as fast as the port takes frames.
    sim::Scenario s;
    for (int i = 0; i < parameters; ++i) {
        sim::SimParameter p;
        p.code = static_cast<std::uint16_t>(0x100 + i);
        p.format = i == 0 ? 0x81 : 0x21;
        p.wave = i == 0 ? Wave::Counter : Wave::Sine;
        p.base = 100;
        p.amplitude = 50;
        p.periodMs = 1000 + 100 * i;
        s.parameters.push_back(p);
    }
    s.recordsPerFrame = recordsPerFrame;
    s.saturate = true;
    s.paced = paced;
    return s;
}

// Records, per paint of what shows the counter, how long ago the scanner sent that value.
struct LatencyProbe : QObject {
    // Returns the counter value now on screen, or -1 when nothing readable is shown.
    std::function<double()> shownCounter;
    const sim::ScannerSimulator* scanner = nullptr;
    // A copy of the simulator's send times, indexed by counter value; it is refetched only when a
    // shown value runs past its end.
    std::vector<Clock::time_point> sent;
    std::vector<double> latenciesMs;
    // One value painted many times adds a single latency, measured at its first paint.
    double lastShown = -1;

    // On a paint it samples before the widget draws, then returns the base result so the event
    // still reaches the widget.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Paint)
            Take();
        return QObject::eventFilter(o, e);
    }
    // Example: the tile shows "42", so i = 42. If the copy holds only 40 times it is refetched,
    // and if sent[42] is set, now − sent[42] in ms is stored. A default time point means there is
    // no send time for that value, so nothing is recorded.
    void Take() {
        const double v = shownCounter();
        // Drops the -1 sentinel, NaN or infinity, and a repeat of the last value.
        if (!std::isfinite(v) || v == lastShown || v < 0)
            return;
        lastShown = v;
        const auto i = static_cast<std::size_t>(v);
        if (i >= sent.size())
            sent = scanner->CounterSentTimes();
        if (i < sent.size() && sent[i] != Clock::time_point{})
            latenciesMs.push_back(
                std::chrono::duration<double, std::milli>(Clock::now() - sent[i]).count());
    }
};

void BM_LiveTilesAtLineRate(benchmark::State& state) {
    const int tiles = static_cast<int>(state.range(0));
    const int perFrame = static_cast<int>(state.range(1));
    for (auto _ : state) {
        Session session;
        if (!session.Start(Stream(tiles, perFrame, true), tiles)) {
            state.SkipWithError("session did not start");
            return;
        }
        TcontFrame* tile = session.live->Param(0).continuo;
        LatencyProbe probe;
        probe.scanner = session.scanner.get();
        probe.shownCounter = [tile] {
            bool ok = false;
            const double v = tile->ShownText().toDouble(&ok);
            return ok ? v : -1.0;
        };
        // The probe watches the tile and every child, because the counter text may be painted by
        // any of them.
        tile->installEventFilter(&probe);
        for (QWidget* w : tile->findChildren<QWidget*>())
            w->installEventFilter(&probe);
        // Every 5 ms the port's BytesIn() is sampled; queue_p99_bytes is the 99th percentile of
        // those samples.
        std::vector<double> queue;
        QTimer sampler;
        QObject::connect(&sampler, &QTimer::timeout,
                         [&] { queue.push_back(session.serial.BytesIn()); });
        sampler.start(5);
        // CPU and wall time cover only the spin; the Back click is timed separately below.
        const double cpu0 = ThreadCpuSeconds();
        QElapsedTimer wall;
        wall.start();
        Spin(Seconds() * 1000);
        const double cpu = ThreadCpuSeconds() - cpu0;
        const double seconds = static_cast<double>(wall.elapsed()) / 1000.0;
        sampler.stop();
        // Stopping the stream lets every frame on the way arrive.
        QElapsedTimer back;
        back.start();
        session.live->btnBack->click();
        SpinUntil([&] { return session.live->isHidden(); }, 10000);
        state.counters["back_to_closed_ms"] = static_cast<double>(back.elapsed());
        const auto sent = static_cast<double>(session.scanner->StreamFramesSent());
        state.counters["frames_sent_per_s"] = sent / seconds;
        state.counters["frames_sent"] = sent;
        // Simulator frames sent minus frames the live screen counted as handled; 0 means none were
        // left over.
        state.counters["frames_not_handled"] =
            sent - static_cast<double>(session.live->FramesHandled());
        state.counters["tile_latency_p50_ms"] = Percentile(probe.latenciesMs, 0.5);
        state.counters["tile_latency_p99_ms"] = Percentile(probe.latenciesMs, 0.99);
        state.counters["queue_p99_bytes"] = Percentile(queue, 0.99);
        // For example, 15 s of thread CPU over a 60 s spin gives 25.
        state.counters["gui_cpu_pct"] = 100.0 * cpu / seconds;
    }
}

// Frames handled per second with the simulator unpaced (as fast as the pseudo-terminal takes
// them), one value per frame.
void BM_LiveUnpaced(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        if (!session.Start(Stream(1, 1, false), 1)) {
            state.SkipWithError("session did not start");
            return;
        }
        // Frames handled during start-up are subtracted, so only the 10 s spin counts.
        const std::uint64_t before = session.live->FramesHandled();
        QElapsedTimer wall;
        wall.start();
        Spin(10000);
        const double handled = static_cast<double>(session.live->FramesHandled() - before);
        state.counters["frames_handled_per_s"] =
            handled / (static_cast<double>(wall.elapsed()) / 1000.0);
        // Divides by 5760/13 ≈ 443.08, so 886 frames handled per second reads as about 2.0.
        state.counters["line_rate_multiple"] =
            state.counters["frames_handled_per_s"] / (5760.0 / 13.0);
    }
}

// Six parameters charted (six charts and the unified chart) while the stream saturates the line.
void BM_LiveChartsAtLineRate(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        if (!session.Start(Stream(6, 6, true), 6)) {
            state.SkipWithError("session did not start");
            return;
        }
        // Marking all six tiles makes the charts screen open with six charts.
        for (int i = 0; i < 6; ++i)
            session.live->Param(i).continuo->SetChartMarked(true);
        LatencyProbe chartProbe, unifiedProbe;
        chartProbe.scanner = unifiedProbe.scanner = session.scanner.get();
        double cpu = 0, seconds = 0;
        // Parented to the live screen, this 10 ms timer waits until the charts screen exists and
        // its reader runs. It stops itself first so the handler runs once, then samples both
        // probes after each replot rather than on paint, spins the measured period inside the
        // handler, and presses the charts screen's Back.
        auto* poll = new QTimer(session.live.get());
        poll->setInterval(10);
        QObject::connect(poll, &QTimer::timeout, session.live.get(), [&] {
            TfrmGraficos* g = session.live->frmGraficos;
            if (g == nullptr || !g->ReaderRunning())
                return;
            poll->stop();
            StripChart* chart = g->Param(0).grafico->graf01;
            chartProbe.shownCounter = [chart] {
                return chart->PointCount() > 0 ? chart->ValueAt(chart->PointCount() - 1) : -1.0;
            };
            QObject::connect(chart, &QCustomPlot::afterReplot, [&] { chartProbe.Take(); });
            StripChart* unified = g->gUnificado->graf01;
            unifiedProbe.shownCounter = [unified] {
                const int n = unified->ChannelPointCount(0);
                return n > 0 ? unified->ValueGraph(0)->data()->at(n - 1)->value : -1.0;
            };
            QObject::connect(unified, &QCustomPlot::afterReplot, [&] { unifiedProbe.Take(); });
            // cpu and seconds are written through the handler's reference capture and read after
            // the click returns.
            const double cpu0 = ThreadCpuSeconds();
            QElapsedTimer wall;
            wall.start();
            Spin(Seconds() * 1000);
            cpu = ThreadCpuSeconds() - cpu0;
            seconds = static_cast<double>(wall.elapsed()) / 1000.0;
            g->btnBack->click();
        });
        poll->start();
        // Counters are read once this click returns. If the poll handler never ran, seconds stays
        // 0 and gui_cpu_pct is NaN, and the empty latency vectors give NaN too.
        session.live->btnGraficos->click();
        state.counters["chart_latency_p99_ms"] = Percentile(chartProbe.latenciesMs, 0.99);
        state.counters["unified_latency_p99_ms"] = Percentile(unifiedProbe.latenciesMs, 0.99);
        state.counters["gui_cpu_pct"] = seconds > 0 ? 100.0 * cpu / seconds : NAN;
        // Closes the live screen, waiting up to 10 s for it to hide, before Session tears down.
        session.live->btnBack->click();
        SpinUntil([&] { return session.live->isHidden(); }, 10000);
    }
}

// Fifty chart visits in a row: memory and threads after them against before, measured from the
// end of a first visit (which loads what every chart screen shares: fonts, glyphs, caches).
void BM_LiveChartVisits(benchmark::State& state) {
    for (auto _ : state) {
        Session session;
        if (!session.Start(Stream(6, 6, true), 6)) {
            state.SkipWithError("session did not start");
            return;
        }
        // Qt's shared worker threads (picture conversions) idle out after this, so that they
        // are not counted as threads the visits left behind.
        QThreadPool::globalInstance()->setExpiryTimeout(200);
        // Each visit schedules Back on the charts screen 300 ms ahead, before the click, so the
        // timer is already pending whichever loop the click runs. Back is clicked only if a charts
        // screen exists then. The visit then waits up to 10 s for the live screen to be Running
        // again.
        const auto visit = [&session] {
            for (int i = 0; i < 6; ++i)
                session.live->Param(i).continuo->SetChartMarked(true);
            QTimer::singleShot(300, session.live.get(), [&session] {
                if (TfrmGraficos* g = session.live->frmGraficos)
                    g->btnBack->click();
            });
            session.live->btnGraficos->click();
            SpinUntil([&] { return session.live->state() == LiveScreen::State::Running; }, 10000);
        };
        visit();
        // The 500 ms spin outlasts the pool's 200 ms expiry, so idle workers have exited before
        // the baseline is read.
        Spin(500);
        const double rss0 = RssMb();
        const int threads0 = Threads();
        // A positive MOTRIX3_BENCH_VISITS replaces the 50 visits.
        const int visits = qEnvironmentVariableIntValue("MOTRIX3_BENCH_VISITS") > 0
                               ? qEnvironmentVariableIntValue("MOTRIX3_BENCH_VISITS")
                               : 50;
        for (int i = 0; i < visits; ++i)
            visit();
        Spin(500);
        state.counters["rss_growth_mb"] = RssMb() - rss0;
        // Counted after another 500 ms spin; 0 means the visits left no extra thread running.
        state.counters["thread_growth"] = Threads() - threads0;
        session.live->btnBack->click();
        SpinUntil([&] { return session.live->isHidden(); }, 10000);
    }
}

} // namespace

// {1, 1} is one tile at one record per frame; {50, 36} is fifty tiles at 36 records per frame. One
// iteration each, since each run already spins Seconds() long.
BENCHMARK(BM_LiveTilesAtLineRate)
    ->Args({1, 1})
    ->Args({50, 36})
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveUnpaced)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveChartsAtLineRate)->Iterations(1)->Unit(benchmark::kSecond);
BENCHMARK(BM_LiveChartVisits)->Iterations(1)->Unit(benchmark::kSecond);
