// The live charts over a long session: six channels at 100 samples a second through the unified
// chart, and one chart tile at its own 20 samples a second, prefilled with 0 (one view of 10 s),
// 10 and 60 minutes. Timed: a replot of the newest 10 s (as while plotting) and of the whole
// session in view; measured: the resident memory an hour adds (in a process of its own).
// Two signals: "changing" (a noisy wave at one decimal, a new value nearly every sample) and
// "runs" (steps held for seconds, as idle or switched parameters are).

#include "live/TgraficoFrameUnificado.h"
#include "recorder/StripChart.h"
#include "recorder/TgraficoFrame.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QProcess>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kChannels = TgraficoFrameUnificado::kChannels;
constexpr double kUnifiedRate = 100; // samples a second
constexpr double kTileRate = 20;
// The chart screen at 1366 px: the unified chart is as wide as the scroll box and 0.4 of it high.
constexpr int kWidth = 1341;
constexpr int kUnifiedHeight = 546;
constexpr int kTileHeight = 316;

enum Signal : int { kChanging = 0, kRuns = 1 };

class Source {
public:
    explicit Source(Signal signal) : fSignal(signal) {}
    double Value(int channel, std::int64_t i) {
        const double t = static_cast<double>(i) / kUnifiedRate;
        if (fSignal == kRuns)
            return static_cast<double>((i / (500 + 37 * channel)) % 5) * 10;
        fState = fState * 6364136223846793005ULL + 1442695040888963407ULL;
        const double noise = static_cast<double>(fState >> 40) / 16777216.0 - 0.5;
        const double wave = 50 + 40 * std::sin(t * (0.2 + 0.05 * channel));
        return TgraficoFrameUnificado::RoundHalfEven(wave + noise, 1);
    }

private:
    Signal fSignal;
    std::uint64_t fState = 12345;
};

std::int64_t Samples(double minutes, double rate) {
    // "0 minutes" is the start: one view's worth.
    return static_cast<std::int64_t>((minutes > 0 ? minutes * 60 : 10) * rate);
}

struct Unified {
    TgraficoFrameUnificado chart;
    Unified(double minutes, Signal signal) {
        const QColor colours[kChannels] = {QColor(0x00, 0x00, 0xFF), QColor(0xFF, 0x7F, 0x50),
                                           QColor(0xFF, 0x00, 0xFF), QColor(0x00, 0xFF, 0x00),
                                           QColor(0xFF, 0xA5, 0x00), QColor(0xFF, 0x00, 0x00)};
        for (int c = 0; c < kChannels; ++c)
            chart.SetupChannel(c, QStringLiteral("%1 - P ").arg(c + 1), colours[c], 2, 1);
        chart.SetTotalCanais(kChannels);
        chart.resize(kWidth, kUnifiedHeight);
        chart.show();
        Source source(signal);
        const std::int64_t n = Samples(minutes, kUnifiedRate);
        std::array<double, kChannels> values{};
        for (std::int64_t i = 0; i < n; ++i) {
            for (int c = 0; c < kChannels; ++c)
                values[c] = source.Value(c, i);
            chart.graf01->AddTimePoint(static_cast<double>(i) / kUnifiedRate, values);
        }
        chart.graf01->replot(QCustomPlot::rpImmediateRefresh);
    }
    long Points() const {
        long points = 0;
        for (int c = 0; c < kChannels; ++c)
            points += chart.graf01->ChannelPointCount(c);
        return points;
    }
};

struct Tile {
    TgraficoFrame tile;
    Tile(double minutes, Signal signal) {
        tile.graf01->SetRunCompression(true);
        tile.SetLineWidth(2); // as the chart screen draws it
        tile.SetMin(0);
        tile.SetMax(80);
        tile.resize(kWidth, kTileHeight);
        tile.show();
        Source source(signal);
        const std::int64_t n = Samples(minutes, kTileRate);
        for (std::int64_t i = 0; i < n; ++i)
            tile.AddValue(static_cast<std::uint64_t>(i * 50), source.Value(0, i * 5));
        tile.graf01->xAxis->setRange(0, 10'000); // time marks in ms here
        tile.graf01->replot(QCustomPlot::rpImmediateRefresh);
    }
};

void ShowWhole(StripChart* chart, double last) {
    chart->SetToolBarMode(StripChart::Mode::Cursor); // plot mode would follow the newest point
    chart->xAxis->setRange(0, last);
}

void BM_UnifiedReplot(benchmark::State& state) {
    Unified u(static_cast<double>(state.range(0)), static_cast<Signal>(state.range(1)));
    if (state.range(2) == 1)
        ShowWhole(u.chart.graf01, u.chart.graf01->XAxisMax());
    for (auto _ : state)
        u.chart.graf01->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["points"] = static_cast<double>(u.Points());
}
BENCHMARK(BM_UnifiedReplot)
    ->ArgNames({"minutes", "runs", "whole"})
    ->Args({0, kChanging, 0})
    ->Args({10, kChanging, 0})
    ->Args({60, kChanging, 0})
    ->Args({60, kChanging, 1})
    ->Args({0, kRuns, 0})
    ->Args({60, kRuns, 0})
    ->Args({60, kRuns, 1})
    ->Unit(benchmark::kMillisecond);

void BM_TileReplot(benchmark::State& state) {
    Tile t(static_cast<double>(state.range(0)), static_cast<Signal>(state.range(1)));
    if (state.range(2) == 1)
        ShowWhole(t.tile.graf01, t.tile.graf01->XAxisMax());
    for (auto _ : state)
        t.tile.graf01->replot(QCustomPlot::rpImmediateRefresh);
    state.counters["points"] = t.tile.graf01->PointCount();
}
BENCHMARK(BM_TileReplot)
    ->ArgNames({"minutes", "runs", "whole"})
    ->Args({0, kChanging, 0})
    ->Args({10, kChanging, 0})
    ->Args({60, kChanging, 0})
    ->Args({60, kChanging, 1})
    ->Args({60, kRuns, 1})
    ->Unit(benchmark::kMillisecond);

long ResidentKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Prints the KiB an hour adds to the resident memory: a chart after one view against the same
// chart after an hour, each made in this fresh process.
int GrowthOf(const char* what, const char* signal) {
    const Signal s = std::strcmp(signal, "runs") == 0 ? kRuns : kChanging;
    const bool unified = std::strcmp(what, "unified") == 0;
    long start = 0;
    long hour = 0;
    if (unified) {
        auto a = std::make_unique<Unified>(0, s);
        start = ResidentKiB();
        a.reset();
        auto b = std::make_unique<Unified>(60, s);
        hour = ResidentKiB();
    } else {
        auto a = std::make_unique<Tile>(0, s);
        start = ResidentKiB();
        a.reset();
        auto b = std::make_unique<Tile>(60, s);
        hour = ResidentKiB();
    }
    std::printf("%ld\n", hour - start);
    return 0;
}

void BM_HourMemoryGrowth(benchmark::State& state) {
    const char* what = state.range(0) == 0 ? "unified" : "tile";
    const char* signal = state.range(1) == kRuns ? "runs" : "changing";
    double mib = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--growth-of"), QString::fromLatin1(what),
                     QString::fromLatin1(signal)});
        child.waitForFinished(-1);
        mib = QString::fromLatin1(child.readAllStandardOutput()).trimmed().toDouble() / 1024.0;
        if (child.exitCode() != 0)
            state.SkipWithError("the measuring process failed");
    }
    state.counters["MiB_growth"] = mib;
}
BENCHMARK(BM_HourMemoryGrowth)
    ->ArgNames({"tile", "runs"})
    ->Args({0, kChanging})
    ->Args({0, kRuns})
    ->Args({1, kChanging})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 4 && std::strcmp(argv[1], "--growth-of") == 0)
        return GrowthOf(argv[2], argv[3]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
