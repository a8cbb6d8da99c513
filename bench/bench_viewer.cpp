// The recording viewer on generated recordings of 8 parameters at 10 samples a second (1, 8 and
// 24 hours) against the demo catalogue: opening to the first full paint, the peak memory of an
// opening (in a process of its own), and a linked zoom, scroll or cursor move repainting all 8
// tiles.
// Recordings are generated once into $TMPDIR/motrix3-bench-viewer.

#include "bench/BenchRecordings.h"
#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "link/TFrame.h"
#include "recorder/TgraficoFrame.h"
#include "recorder/viewer/TfrmGraficosVLM.h"
#include "tools/recgen/RecordingGenerator.h"

#include "motrix3_demo.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QToolButton>

#include <sys/resource.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

constexpr int kParams = 8;
constexpr double kRate = 10;
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QString RecordingPath(int hours) {
    recgen::RecordingSpec spec;
    spec.system = 101; // a system of the demo catalogue whose parameters 1 to 8 have limits
    spec.model = 101;
    return CachedRecording(QStringLiteral("motrix3-bench-viewer"), hours, kParams, 1, spec);
}

struct OpenViewer {
    TDM catalogue{TDM::Kind::Catalogue, QStringLiteral(MOTRIX3_DEMO_CATALOGUE)};
    ScriptedDialogPresenter presenter; // the loading message and any warning
    TFrame codec;
    TfrmGraficosVLM viewer;

    OpenViewer(const QString& path, QSize size) {
        if (!catalogue.Open())
            qFatal("catalogue: %s", qPrintable(catalogue.LastError()));
        viewer.setWindowState(Qt::WindowNoState);
        viewer.resize(size);
        viewer.SetCatalogue(catalogue.Database());
        viewer.SetCodec(&codec);
        viewer.VLMFile = path;
    }
    // Shows, loads and paints the whole window once.
    void Open() {
        viewer.show();
        if (!viewer.FormShow())
            qFatal("loading failed");
        QCoreApplication::processEvents(); // the charts' queued replots
        benchmark::DoNotOptimize(viewer.grab());
    }
};

void BM_OpenToFirstPaint(benchmark::State& state) {
    const QString path = RecordingPath(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        auto v = std::make_unique<OpenViewer>(path, QSize(kWidth, kHeight));
        v->Open();
        state.PauseTiming(); // not the closing
        v.reset();
        state.ResumeTiming();
    }
    state.counters["MiB_file"] = static_cast<double>(QFileInfo(path).size()) / (1024.0 * 1024.0);
}
BENCHMARK(BM_OpenToFirstPaint)
    ->Arg(1)
    ->Arg(8)
    ->Arg(24)
    ->ArgName("hours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The peak resident memory of one opening, measured in a fresh process (see PeakRssOf).
void BM_PeakMemory(benchmark::State& state) {
    const QString path = RecordingPath(static_cast<int>(state.range(0)));
    double mib = 0;
    for (auto _ : state) {
        QProcess child;
        child.start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--peak-rss-of"), path});
        child.waitForFinished(-1);
        const QStringList figures =
            QString::fromLatin1(child.readAllStandardOutput()).trimmed().split(u' ');
        mib = figures.first().toDouble() / 1024.0;
        if (child.exitCode() != 0 || mib <= 0)
            state.SkipWithError("the measuring process failed");
    }
    state.counters["MiB_peak_rss"] = mib;
}
BENCHMARK(BM_PeakMemory)
    ->Arg(1)
    ->Arg(24)
    ->ArgName("hours")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// One button of the first tile, passed on to the other 7 by the viewer, and the window repainted
// with all 8 tiles on it (a window tall enough to show them all).
void LinkedRepaint(benchmark::State& state, const char* forward, const char* back) {
    OpenViewer v(RecordingPath(24), QSize(kWidth, 400 + kParams * 330));
    v.Open();
    TgraficoFrame* sender = v.viewer.Tiles().front();
    if (state.range(0) == 1) {
        // One hour in view rather than the whole day.
        for (int i = 0; i < 11; ++i)
            sender->findChild<QToolButton*>(QStringLiteral("SpeedButton9"))->click();
        QCoreApplication::processEvents();
    }
    QToolButton* buttons[] = {sender->findChild<QToolButton*>(QString::fromLatin1(forward)),
                              sender->findChild<QToolButton*>(QString::fromLatin1(back))};
    int turn = 0;
    for (auto _ : state) {
        buttons[turn]->click();
        turn ^= 1;
        QCoreApplication::processEvents(); // the 8 queued replots, as in the program
        v.viewer.repaint();
    }
}

void BM_LinkedZoomRepaint(benchmark::State& state) {
    LinkedRepaint(state, "SpeedButton9", "SpeedButton13");
}
BENCHMARK(BM_LinkedZoomRepaint)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("one_hour_in_view")
    ->Unit(benchmark::kMillisecond);

void BM_LinkedScrollRepaint(benchmark::State& state) {
    LinkedRepaint(state, "updHorGraf01Right", "updHorGraf01Left");
}
BENCHMARK(BM_LinkedScrollRepaint)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("one_hour_in_view")
    ->Unit(benchmark::kMillisecond);

// The first tile's cursor moved, the viewer moving the other 7 to the same time, and the window
// repainted.
void BM_LinkedCursorRepaint(benchmark::State& state) {
    OpenViewer v(RecordingPath(24), QSize(kWidth, 400 + kParams * 330));
    v.Open();
    StripChart* sender = v.viewer.Tiles().front()->graf01;
    const int points = sender->PointCount();
    const int at[] = {points / 3, 2 * points / 3};
    int turn = 0;
    for (auto _ : state) {
        sender->SetCursorIndex(at[turn]);
        turn ^= 1;
        QCoreApplication::processEvents();
        v.viewer.repaint();
    }
}
BENCHMARK(BM_LinkedCursorRepaint)->Unit(benchmark::kMillisecond);

long HighWaterMarkKiB() {
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toLong();
    return 0;
}

// Prints "VmHWM ru_maxrss" in KiB after one opening.
int PeakRssOf(const char* path) {
    {
        OpenViewer v(QString::fromLocal8Bit(path), QSize(kWidth, kHeight));
        v.Open();
    }
    // ru_maxrss survives fork and exec, so it is only this opening's when the process was
    // started from a small one (a shell); the kernel's VmHWM starts afresh at exec.
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%ld %ld\n", HighWaterMarkKiB(), usage.ru_maxrss);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "--peak-rss-of") == 0)
        return PeakRssOf(argv[2]);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
