// Frame codec throughput: parsing the largest parameter answer and a full fault answer, and
// building requests.

#include "link/FrameCommands.h"
#include "link/TFrame.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// Lays out the length byte (payload size plus one for the command), the command, the payload, and
// then a 16-bit checksum, high byte first. The checksum is the two's complement of the low 16 bits
// of the byte sum. Example: cmd 0x10 with payload {0x05} gives bytes 0x02, 0x10, 0x05, sum 0x17,
// checksum 0xFFE9, sent as 0xFF then 0xE9.
std::vector<std::uint8_t> MakeFrame(std::uint8_t cmd, const std::vector<std::uint8_t>& payload) {
    std::vector<std::uint8_t> b;
    b.reserve(payload.size() + 4);
    b.push_back(static_cast<std::uint8_t>(payload.size() + 1));
    b.push_back(cmd);
    for (std::uint8_t x : payload)
        b.push_back(x);
    unsigned sum = 0;
    for (std::uint8_t x : b)
        sum += x;
    const unsigned cks = (0x10000u - (sum & 0xFFFFu)) & 0xFFFFu;
    b.push_back(static_cast<std::uint8_t>(cks >> 8));
    b.push_back(static_cast<std::uint8_t>(cks & 0xFF));
    return b;
}

// 36 records of 7 bytes: L = 255.
std::vector<std::uint8_t> LargestParamFrame() {
    // The two leading bytes plus 36 × 7 = 252 record bytes make a 254-byte payload, so the length
    // byte reaches 255. Every fourth record carries a different format byte, so both forms get
    // parsed.
    std::vector<std::uint8_t> payload{0x00, 0x24};
    for (int i = 0; i < 36; ++i) {
        const std::uint8_t format = i % 4 == 0 ? 0x81 : 0x21;
        for (std::uint8_t x :
             {std::uint8_t{0x01}, static_cast<std::uint8_t>(i), format, std::uint8_t{0x41},
              std::uint8_t{0x20}, static_cast<std::uint8_t>(i), std::uint8_t{0x00}})
            payload.push_back(x);
    }
    return MakeFrame(ansParamValues, payload);
}

// The most faults one 0x32 frame carries: (255 - 7) / 3 = 82.
std::vector<std::uint8_t> FullFaultFrame() {
    // The six leading bytes plus 82 × 3 = 246 fault bytes make a 252-byte payload, so the length
    // byte is 253.
    std::vector<std::uint8_t> payload{0x00, 0x00, 0x00, 0x00, 0x01, 82};
    for (int i = 0; i < 82; ++i)
        for (std::uint8_t x :
             {static_cast<std::uint8_t>(i), std::uint8_t{0x52}, std::uint8_t{0x07}})
            payload.push_back(x);
    return MakeFrame(ansFaultsKind1, payload);
}

void BM_ParseParamValues(benchmark::State& state) {
    const auto frame = LargestParamFrame();
    TFrame f;
    f.SetValidaFrame(true);
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.Parse(frame.data(), static_cast<int>(frame.size())));
        // As the live screens do after each batch.
        f.PIDResults.Clear();
    }
    // Each iteration parses one frame, so items per second equals frames per second.
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseParamValues);

void BM_ParseFaults(benchmark::State& state) {
    const auto frame = FullFaultFrame();
    TFrame f;
    f.SetValidaFrame(true);
    int frames = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(f.Parse(frame.data(), static_cast<int>(frame.size())));
        // 12 frames of 82 faults fit the table; the clearing is part of the measure.
        if (++frames == 12) {
            f.Falhas.Clear();
            frames = 0;
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ParseFaults);

void BM_BuildAddParam(benchmark::State& state) {
    // The fields are set once, outside the loop, so each iteration times only Build on the same
    // inputs.
    TFrame f;
    f.SetCmd(reqAddParam);
    f.SetCodigoModeloDiag(0x0102);
    f.SetPID(0x0304);
    f.SetPIDPriority(5);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Build());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildAddParam);

void BM_BuildFileWrite(benchmark::State& state) {
    TFrame f;
    f.SetCmd(reqFileWrite);
    f.SetFileName("DIAGFILE.LOG");
    f.SetFileSize(51);
    for (auto _ : state)
        benchmark::DoNotOptimize(f.Build());
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildFileWrite);

} // namespace

// Google Benchmark's own main parses the flags and runs the registered benchmarks.
BENCHMARK_MAIN();
