// Reading a 1 MiB scanner file through the serial channel (0xB1 and ReadEx in 260-byte pieces,
// as the recording download does), from the simulator paced at the line rate and unpaced.

#include "link/TFrame.h"
#include "link/TSerial.h"
#include "sim/LinePacer.h"
#include "sim/Recording.h"
#include "sim/ScannerSimulator.h"

#include <benchmark/benchmark.h>

#include <chrono>

namespace {

// 1 MiB. The received byte count must equal it exactly for a pass to count.
constexpr std::size_t kFileSize = 1 << 20;

void ReadFile(benchmark::State& state, bool paced) {
    sim::Scenario scenario;
    scenario.paced = paced;
    sim::Bytes content(kFileSize);
    // Each byte is i*13 cut to 8 bits, so the content is not one repeated value.
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i * 13);
    scenario.files.push_back({0, sim::kLogFileName, content});
    sim::ScannerSimulator scanner(scenario);
    std::string error;
    if (!scanner.Start(&error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    TSerial serial;
    if (!serial.Open(QString::fromStdString(scanner.SlavePath()))) {
        state.SkipWithError("cannot open the simulator's port");
        return;
    }
    TFrame frame;
    frame.SetValidaFrame(true);
    TBufferCom chunk(260);
    double seconds = 0;
    std::size_t total = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        // Each pass sends a fresh 0xB1 request for the file in folder 0 and reads the answer back
        // into the same frame. The FileSize it reports then bounds the ReadEx loop.
        frame.SetCmd(0xB1);
        frame.SetFolder(0);
        frame.SetFileName(sim::kLogFileName);
        frame.Build();
        serial.Write(frame.Frame);
        frame.SetFrameSize(260);
        // An answer that is missing within 3000 ms, cannot be parsed or carries another command
        // ends the run as an error.
        if (!serial.ReadFrame(frame.Frame, 3000) || !frame.Parse() || frame.cmd() != 0xB1) {
            state.SkipWithError("no answer to 0xB1");
            break;
        }
        std::size_t got = 0;
        // Pieces are read until the announced size is reached. A ReadEx result of zero or less
        // stops the loop early, and the size check below then reports it.
        while (got < frame.FileSize()) {
            const int n = serial.ReadEx(chunk, 3000);
            if (n <= 0)
                break;
            got += static_cast<std::size_t>(n);
        }
        if (got != kFileSize) {
            state.SkipWithError("file arrived short");
            break;
        }
        // Only passes that delivered the whole file add to the time and byte totals.
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        total += got;
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(total));
    // Achieved bytes per second divided by the line rate, so 1.0 means the file came as fast as
    // the line allows. It is not set when no pass completed, which also avoids a division by zero.
    if (seconds > 0)
        state.counters["share_of_line_rate"] =
            static_cast<double>(total) / seconds / sim::LinePacer::kLineBytesPerSecond;
}

} // namespace

// Without Iterations, the library decides how many unpaced passes to run.
BENCHMARK_CAPTURE(ReadFile, unpaced, false)->Unit(benchmark::kMillisecond)->UseRealTime();
// One pass at the line rate takes about three minutes.
BENCHMARK_CAPTURE(ReadFile, paced, true)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

BENCHMARK_MAIN();
