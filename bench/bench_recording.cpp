// Opening a recording (read + chart tiles filled) of 8 parameters at 10 samples/s, and a
// linked zoom repaint of 8 full tiles. Recordings are generated once into
// $TMPDIR/motrix3-bench-recordings. Peak memory is the process's resident peak during the
// benchmark (VmHWM, reset before it).

#include "bench/BenchRecordings.h"
#include "link/TFrame.h"
#include "recorder/RecordingFiles.h"
#include "recorder/TgraficoFrame.h"
#include "recorder/TileFeed.h"
#include "tools/recgen/RecordingGenerator.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <vector>

namespace {

constexpr int kParams = 8;
constexpr double kRate = 10;

QString RecordingPath(int hours) {
    return CachedRecording(QStringLiteral("motrix3-bench-recordings"), hours, kParams, 101);
}

void ResetPeakMemory() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

double PeakMemoryMiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024.0;
    return 0;
}

struct Viewer {
    QWidget window;
    std::vector<TgraficoFrame*> tiles;
    Viewer() {
        auto* layout = new QVBoxLayout(&window);
        for (int k = 0; k < kParams; ++k) {
            auto* tile = new TgraficoFrame(&window);
            tile->setFixedSize(932, 316);
            layout->addWidget(tile);
            tiles.push_back(tile);
        }
        window.show();
    }
};

void BM_OpenRecording(benchmark::State& state) {
    const QString path = RecordingPath(static_cast<int>(state.range(0)));
    const auto bytes = QFileInfo(path).size();
    ResetPeakMemory();
    for (auto _ : state) {
        TFrame codec;
        codec.SetValidaFrame(true);
        Viewer viewer;
        QString reason;
        // As the viewer reads: the points go straight into the tiles' form, then to the tiles.
        TileSeriesSink points;
        auto loaded = LoadRecording(path, codec, &reason, &points);
        if (!loaded)
            state.SkipWithError(reason.toStdString().c_str());
        for (std::size_t i = 0; i < loaded->data.series.size(); ++i)
            FeedTile(*viewer.tiles[i], loaded->data.series[i], points.Take(i));
        for (TgraficoFrame* t : viewer.tiles)
            t->graf01->SetToolBarMode(StripChart::Mode::Cursor);
        QCoreApplication::processEvents();
        benchmark::DoNotOptimize(viewer.tiles[0]->graf01->PointCount());
    }
    state.counters["MiB_file"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    state.counters["MiB_peak_rss"] = PeakMemoryMiB();
}
BENCHMARK(BM_OpenRecording)->Arg(1)->Arg(8)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(3);

// Reading alone, without tiles, into the reader's own vectors.
void BM_ReadRecording(benchmark::State& state) {
    const QString path = RecordingPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        TFrame codec;
        QString reason;
        auto loaded = LoadRecording(path, codec, &reason);
        benchmark::DoNotOptimize(loaded->data.series.size());
    }
}
BENCHMARK(BM_ReadRecording)->Arg(24)->Unit(benchmark::kMillisecond)->Iterations(3);

// 8 tiles of 864,000 points each, all points in view (the worst case), zoomed in and out in
// turn and repainted, as the viewer does for a linked zoom.
void BM_LinkedZoomRepaint(benchmark::State& state) {
    const bool wholeRange = state.range(0) == 0;
    Viewer viewer;
    const std::uint64_t points = 24 * 3600 * static_cast<std::uint64_t>(kRate);
    for (int k = 0; k < kParams; ++k) {
        TgraficoFrame* t = viewer.tiles[static_cast<std::size_t>(k)];
        t->SetMin(0);
        t->SetMax(1000);
        for (std::uint64_t i = 0; i < points; ++i)
            t->AddValue(i * 100, recgen::SampleValue(k, i, kRate));
        t->graf01->SetToolBarMode(StripChart::Mode::Cursor);
        const double last = static_cast<double>((points - 1) * 100);
        if (wholeRange)
            t->graf01->xAxis->setRange(0, last);
        else
            t->graf01->xAxis->setRange(last / 2, last / 2 + 3600.0 * 1000); // one hour
    }
    QCoreApplication::processEvents();
    bool in = true;
    for (auto _ : state) {
        for (TgraficoFrame* t : viewer.tiles) {
            t->graf01->ZoomXAxis(in ? TgraficoFrame::kZoomIn : 1 / TgraficoFrame::kZoomIn);
            t->graf01->replot(QCustomPlot::rpImmediateRefresh);
        }
        in = !in;
    }
}
BENCHMARK(BM_LinkedZoomRepaint)
    ->Arg(0)
    ->ArgName("whole_day")
    ->Arg(1)
    ->Unit(benchmark::kMillisecond);

} // namespace
