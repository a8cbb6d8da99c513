// CPU time of an open serial channel over 10 s of silence: with nobody reading, and with a
// reader waiting for a frame the whole time.
#include "link/TSerial.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

// The length of each measured stretch. It is also passed to ReadFrame as its timeout, 10000 ms, so
// both variants cover the same span.
constexpr auto kIdle = std::chrono::seconds(10);

// User plus system CPU time of the whole process, in seconds. Each timeval gives seconds plus
// microseconds over a million; for example 1 s and 250000 µs give 1.25.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    const auto sec = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec / 1e6;
    };
    return sec(u.ru_utime) + sec(u.ru_stime);
}

struct Pty {
    // The master end stays open for the object's lifetime so that the channel opened on the slave
    // path has a peer. slave stays empty when opening, granting or unlocking fails.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    QString slave;
    Pty() {
        if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0)
            slave = QString::fromLocal8Bit(ptsname(master));
    }
    ~Pty() {
        if (master >= 0)
            close(master);
    }
};

void Idle(benchmark::State& state, bool reading) {
    Pty pty;
    TSerial serial;
    // An empty slave path means the pair could not be set up, so the benchmark is skipped instead
    // of timing a channel that never opened.
    if (pty.slave.isEmpty() || !serial.Open(pty.slave)) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    for (auto _ : state) {
        const double before = ProcessCpuSeconds();
        if (reading) {
            // A 260-byte buffer for a frame that never arrives. DoNotOptimize keeps the ReadFrame
            // result from being discarded.
            TBufferCom buf(260);
            benchmark::DoNotOptimize(
                serial.ReadFrame(buf, static_cast<int>(std::chrono::milliseconds(kIdle).count())));
        } else {
            std::this_thread::sleep_for(kIdle);
        }
        // The difference in process CPU time across the idle stretch, so every thread of the
        // process counts, not only this one.
        state.counters["cpu_ms"] = (ProcessCpuSeconds() - before) * 1000.0;
    }
}

void BM_OpenChannelIdle(benchmark::State& state) {
    Idle(state, false);
}
void BM_OpenChannelReadFrameWaiting(benchmark::State& state) {
    Idle(state, true);
}

BENCHMARK(BM_OpenChannelIdle)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenChannelReadFrameWaiting)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
