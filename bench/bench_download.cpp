// The whole recording download (presence checks, plate, both files through QSaveFile, deletes)
// from the simulator, with the real progress window on the offscreen platform: throughput, and
// the longest gap between two turns of the event loop while it runs.

#include "data/ScriptedDialogPresenter.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/RecorderProgress.h"
#include "recorder/io/RecordingDownload.h"
#include "sim/Recording.h"
#include "sim/ScannerSimulator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>

namespace {

// Each iteration starts a fresh simulator holding a log of state.range(0) bytes and a 51-byte
// configuration file, then runs the whole download. The elapsed time and the file bytes are summed
// across iterations into one rate, that rate as a share of the line rate, and the longest gap seen
// between event-loop turns.
void Download(benchmark::State& state, bool paced) {
    const auto size = static_cast<std::size_t>(state.range(0));
    sim::Bytes log(size);
    // The value depends on the position and, through i >> 9, on the 512-byte block. Example: i =
    // 513 gives 513 × 13 + 1 = 6670, kept as 6670 mod 256 = 14.
    for (std::size_t i = 0; i < size; ++i)
        log[i] = static_cast<std::uint8_t>(i * 13 + (i >> 9));
    const sim::Bytes cfg(51, 0x42);

    double seconds = 0;
    qint64 maxGapMs = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        sim::Scenario scenario;
        scenario.paced = paced;
        scenario.files = {{0, sim::kLogFileName, log}, {0, sim::kConfigFileName, cfg}};
        sim::ScannerSimulator scanner(scenario);
        std::string error;
        if (!scanner.Start(&error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        TSerial serial;
        TFrame frame;
        frame.SetValidaFrame(true);
        if (!serial.Open(QString::fromStdString(scanner.SlavePath()))) {
            state.SkipWithError("cannot open the simulator's port");
            return;
        }
        QTemporaryDir dir;
        ScriptedDialogPresenter presenter;
        // This scripted entry supplies the plate the download asks for.
        presenter.dataEntries.push_back({1, QStringLiteral("ABC1234")});
        DialogTransferProgress progress;
        RecordingDownload download(serial, frame, progress, dir.path());

        QElapsedTimer sinceTurn;
        sinceTurn.start();
        QTimer watch;
        // A zero-interval timer fires once per pass of the event loop. The time between firings is
        // therefore the gap between turns. Because LeVLM is called directly, the timer fires only
        // when LeVLM itself turns the loop.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout,
                         [&] { maxGapMs = std::max(maxGapMs, sinceTurn.restart()); });
        watch.start();
        QElapsedTimer t;
        t.start();
        const DownloadResult r = download.LeVLM();
        seconds += static_cast<double>(t.nsecsElapsed()) / 1e9;
        watch.stop();
        // An iteration that fails to store the files, or leaves the scanner's files undeleted,
        // ends the benchmark with an error instead of entering the rate.
        if (r.outcome != DownloadOutcome::Stored || !r.scannerFilesDeleted) {
            state.SkipWithError("download failed");
            return;
        }
        // Only file bytes are counted, not frame overhead, so the rate is the useful throughput.
        bytes += size + cfg.size();
    }
    // 5760 bytes per second is taken as 100% of the line, so a measured 2880 B/s reads as 50%.
    const double rate = static_cast<double>(bytes) / seconds;
    state.counters["bytes_per_s"] = rate;
    state.counters["line_rate_pct"] = 100.0 * rate / 5760.0;
    state.counters["max_event_gap_ms"] = static_cast<double>(maxGapMs);
}

void BM_DownloadUnpaced(benchmark::State& state) {
    Download(state, false);
}
void BM_DownloadPaced(benchmark::State& state) {
    Download(state, true);
}

} // namespace

// 4 << 20 is 4,194,304 bytes of log.
BENCHMARK(BM_DownloadUnpaced)
    ->Arg(4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
// A paced 4 MiB download takes about 12 minutes; 256 KiB shows the same steady rate.
BENCHMARK(BM_DownloadPaced)
    ->Arg(256 << 10)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->UseRealTime();
