#include "SimTestSupport.h"

#include <gtest/gtest.h>

namespace {

using sim::Bytes;
using sim::SimOutput;
using simtest::CmdOf;
using simtest::DeviceBench;
using simtest::FileArgs;
using simtest::PayloadOf;

struct ExchangeCase {
    const char* name;
    std::uint8_t request;
    Bytes payload;
    int answer;
    Bytes answerPayload;
};

// Requests answered by one frame, before any link to a control unit.
TEST(ScannerDevice, AnswersTheSingleFrameRequests) {
    const ExchangeCase cases[] = {
        {"reset", 0x74, {}, 0x55, {0x74}},
        {"serial number", 0x69, {}, 0x69, {0x00, 0x12, 0xD6, 0x87}},
        {"identity",
         0x72,
         {},
         0x72,
         {0x03, 0x10, 0x04, 0x00, 0x07, 0x00, 0x01, 0x00, 0xEF, 0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23,
          0x01}},
        {"keep-alive", 0xDA, {}, 0x55, {0xDA}},
        {"adapter, five bytes", 0x61, {1, 2, 3, 4, 5}, 0x55, {0x61}},
        {"adapter, four bytes", 0x60, {1, 2, 3, 4}, 0x55, {0x60}},
        {"version", 0x0F, {}, 0x0F, {'F', 'L', 'X', ' ', '3', '.', '0', '2'}},
        {"model", 0x11, {0x12, 0x34}, 0x01, {}},
        {"year", 0x43, {0x12, 0x34, 0x07, 0xE1}, 0x55, {0x43}},
        {"extra question", 0x44, {0x12, 0x34, 0x02}, 0x55, {0x44}},
        {"faults without a link", 0x13, {0x12, 0x34}, 0x3E, {0x00, 0x00}},
        {"unknown request", 0x99, {}, 0x3E, {0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench bench;
        const auto out = bench.Send(c.request, c.payload);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_TRUE(sim::IsGoodFrame(out[0].bytes));
        EXPECT_EQ(CmdOf(out[0]), c.answer);
        EXPECT_EQ(PayloadOf(out[0]), c.answerPayload);
    }
}

TEST(ScannerDevice, FileWrittenThenReadBackAndDeleted) {
    DeviceBench bench;
    Bytes config(51);
    for (std::size_t i = 0; i < config.size(); ++i)
        config[i] = static_cast<std::uint8_t>(i * 7);
    Bytes request{0x00, 0x00, 51, 0, 0, 0};
    const Bytes name = FileArgs(0, "DIAGFILE.LOG");
    request.insert(request.end(), name.begin() + 2, name.end());

    // The request and the first part of the data arrive together; the rest later.
    Bytes first = simtest::Frame(0xB0, request);
    first.insert(first.end(), config.begin(), config.begin() + 20);
    EXPECT_EQ(bench.Commands(bench.Feed(first)), (std::vector<int>{0x55}));
    EXPECT_EQ(bench.Commands(bench.Feed(Bytes(config.begin() + 20, config.end()))),
              (std::vector<int>{0x55}));
    EXPECT_EQ(bench.device.File(0, "diagfile.log"), config);

    auto info = bench.Send(0xB2, name);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(PayloadOf(info[0]).size(), 8u);
    EXPECT_EQ(PayloadOf(info[0]), [&] {
        Bytes crc;
        sim::PutU64BE(crc, sim::ScannerDevice::FileCrc(config));
        return crc;
    }());
    EXPECT_GT(sim::ScannerDevice::FileCrc(config), 1u);

    const auto read = bench.Send(0xB1, name);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(PayloadOf(read[0]), (Bytes{51, 0, 0, 0}));
    EXPECT_EQ(read[1].kind, SimOutput::Kind::Raw);
    EXPECT_EQ(read[1].bytes, config);

    EXPECT_EQ(bench.Commands(bench.Send(0xBD, name)), (std::vector<int>{0x55}));
    EXPECT_FALSE(bench.device.File(0, "DIAGFILE.LOG"));
    EXPECT_EQ(PayloadOf(bench.Send(0xB2, name)[0]), Bytes(8, 0));
    // A missing file reads as zero bytes, with no data after the answer.
    const auto missing = bench.Send(0xB1, name);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(PayloadOf(missing[0]), (Bytes{0, 0, 0, 0}));
}

TEST(ScannerDevice, AbandonedFileWriteKeepsTheOldFile) {
    sim::Scenario s;
    s.files.push_back({0, "DIAGFILE.LOG", Bytes{9, 9, 9}});
    DeviceBench bench(s, {.partialFrameMs = 500, .rawWriteIdleMs = 1000, .programmeLoadMs = 0});
    Bytes request{0x00, 0x00, 10, 0, 0, 0};
    const Bytes name = FileArgs(0, "DIAGFILE.LOG");
    request.insert(request.end(), name.begin() + 2, name.end());
    bench.Send(0xB0, request);
    bench.Feed(Bytes{1, 2, 3, 4});
    bench.Tick(999);
    EXPECT_EQ(bench.device.File(0, "DIAGFILE.LOG"), (Bytes{9, 9, 9}));
    bench.Tick(1);
    EXPECT_EQ(bench.device.File(0, "DIAGFILE.LOG"), (Bytes{9, 9, 9}));
    // What follows is read as frames again.
    EXPECT_EQ(bench.Commands(bench.Send(0x74)), (std::vector<int>{0x55}));
}

TEST(ScannerDevice, RefusesMalformedFileRequests) {
    const struct {
        const char* name;
        std::uint8_t cmd;
        Bytes payload;
    } cases[] = {
        {"no closing zero", 0xB1, {0, 0, 'A', 'B'}},
        {"empty name", 0xB2, {0, 0, 0}},
        {"bytes after the zero", 0xBD, {0, 0, 'A', 0, 'B', 0}},
        {"a path, not a name", 0xB1, {0, 0, '.', '.', '/', 'x', 0}},
        {"too short", 0xB0, {0, 0, 1}},
        {"write larger than 16 MiB", 0xB0, {0, 0, 0x01, 0x00, 0x00, 0x02, 'A', 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench bench;
        const auto out = bench.Send(c.cmd, c.payload);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(CmdOf(out[0]), 0x3E);
        // Nothing waits for file data: the next frame is answered.
        EXPECT_EQ(bench.Commands(bench.Send(0x74)), (std::vector<int>{0x55}));
    }
}

sim::Scenario With(void (*edit)(sim::Scenario&)) {
    sim::Scenario s;
    edit(s);
    return s;
}

TEST(ScannerDevice, DiagnosisStartFollowsTheScenario) {
    const struct {
        const char* name;
        sim::Scenario scenario;
        std::vector<int> programme, version, model, adapter, link;
    } cases[] = {
        {"healthy", {}, {0x55, 0x00}, {0x0F}, {0x01}, {0x55}, {0x55, 0x40}},
        {"programme refused",
         With([](sim::Scenario& s) { s.programmeAccepted = false; }),
         {0x55, 0x5A},
         {0x0F},
         {0x01},
         {0x55},
         {0x55, 0x40}},
        {"busy twice",
         With([](sim::Scenario& s) { s.versionBusyCount = 2; }),
         {0x55, 0x00},
         {0xBB, 0xBB, 0x0F},
         {0x01},
         {0x55},
         {0x55, 0x40}},
        {"model refused",
         With([](sim::Scenario& s) { s.modelAccepted = false; }),
         {0x55, 0x00},
         {0x0F},
         {0xFD},
         {0x55},
         {0x55, 0x40}},
        {"adapter error",
         With([](sim::Scenario& s) { s.adapterError = true; }),
         {0x55, 0x00},
         {0x0F},
         {0x01},
         {0xFF},
         {0x55, 0x40}},
        {"link inactive",
         With([](sim::Scenario& s) { s.linkAnswer = 0x41; }),
         {0x55, 0x00},
         {0x0F},
         {0x01},
         {0x55},
         {0x55, 0x41}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench bench(c.scenario);
        EXPECT_EQ(bench.Commands(bench.Send(0x60, {1, 2, 3, 4})), c.adapter);
        EXPECT_EQ(bench.Commands(bench.Send(0xB3, FileArgs(7, "00007.flx"))), c.programme);
        EXPECT_EQ(bench.device.State().programme, "00007.flx");
        std::vector<int> version;
        for (int i = 0; i < 5 && (version.empty() || version.back() != 0x0F); ++i)
            version.push_back(bench.Commands(bench.Send(0x0F)).at(0));
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(bench.Commands(bench.Send(0x11, {0x12, 0x34})), c.model);
        const auto link = bench.Send(0x12, {0x12, 0x34});
        EXPECT_EQ(bench.Commands(link), c.link);
        EXPECT_EQ(link.back().delayMs, c.scenario.linkDelayMs);
        // The link answer echoes the model code.
        EXPECT_EQ(PayloadOf(link.back()), (Bytes{0x12, 0x34}));
        EXPECT_EQ(bench.device.State().linkActive, c.link.back() == 0x40);
    }
}

DeviceBench& LinkUp(DeviceBench& bench) {
    bench.Send(0x11, {0x12, 0x34});
    bench.Send(0x12, {0x12, 0x34});
    return bench;
}

TEST(ScannerDevice, FaultListSplitsIntoFramesThatFit) {
    sim::Scenario s;
    for (int i = 0; i < 100; ++i)
        s.faults.push_back({1, 0x00, static_cast<std::uint8_t>(i), 0x52, 0x23, {}, 0, 0});
    s.faults.push_back({0, 0x03, 0x85, 0, 0, {}, 0, 0});
    s.faults.push_back({3, 0, 0, 0, 0, {0x01, 0x23}, 2, 7});
    DeviceBench bench(s);
    const auto out = LinkUp(bench).Send(0x13, {0x12, 0x34});
    EXPECT_EQ(bench.Commands(out), (std::vector<int>{0x32, 0x32, 0x36, 0x16, 0x37}));
    // 0x32: byte 7 counts the faults, three bytes each from byte 8, within L.
    EXPECT_EQ(out[0].bytes[7], 82);
    EXPECT_EQ(out[0].bytes[0], 7 + 3 * 82);
    EXPECT_EQ(out[1].bytes[7], 18);
    EXPECT_EQ(Bytes(out[2].bytes.begin() + 6, out[2].bytes.end() - 2), (Bytes{0x03, 1, 0x85}));
    EXPECT_EQ(PayloadOf(out[3]), (Bytes{1, 0, 2, 0x01, 0x23, 2, 7}));

    // Clearing empties the list: the next read has the end marker only.
    EXPECT_EQ(bench.Commands(bench.Send(0x15, {0x12, 0x34})), (std::vector<int>{0x38}));
    EXPECT_EQ(bench.Commands(bench.Send(0x13, {0x12, 0x34})), (std::vector<int>{0x37}));
}

TEST(ScannerDevice, StreamsTheParametersAdded) {
    sim::Scenario s;
    for (std::uint16_t code = 1; code <= 40; ++code)
        s.parameters.push_back({code, 0x21, 10.0, 0.0, 1000});
    s.streamIntervalMs = 100;
    DeviceBench bench(s);
    LinkUp(bench);
    EXPECT_EQ(bench.Commands(bench.Send(0x30, {0x12, 0x34, 0x00, 0x63, 1})),
              (std::vector<int>{0xF3}));
    for (std::uint8_t code = 1; code <= 40; ++code)
        EXPECT_EQ(bench.Commands(bench.Send(0x30, {0x12, 0x34, 0x00, code, 1})),
                  (std::vector<int>{0x30}));
    EXPECT_EQ(bench.Commands(bench.Send(0x31, {0x12, 0x34})), (std::vector<int>{0x55}));

    const auto first = bench.Tick(0);
    ASSERT_EQ(bench.Commands(first), (std::vector<int>{0x35, 0x35}));
    EXPECT_EQ(first[0].bytes[0], 3 + 7 * 36);
    EXPECT_EQ(first[1].bytes[0], 3 + 7 * 4);
    // Record: code, format, IEEE single big-endian (10.0f = 41 20 00 00).
    EXPECT_EQ(Bytes(first[0].bytes.begin() + 4, first[0].bytes.begin() + 11),
              (Bytes{0x00, 0x01, 0x21, 0x41, 0x20, 0x00, 0x00}));
    EXPECT_TRUE(bench.Tick(99).empty());
    EXPECT_EQ(bench.Tick(1).size(), 2u);
    // A full output queue skips a beat instead of piling up frames.
    EXPECT_TRUE(bench.Tick(100, sim::ScannerDevice::kStreamBacklogLimit + 1).empty());
    EXPECT_EQ(bench.Commands(bench.Send(0x32, {0x12, 0x34})), (std::vector<int>{0x55}));
    EXPECT_TRUE(bench.Tick(500).empty());
    // A reset ends the stream and forgets its parameters.
    bench.Send(0x31, {0x12, 0x34});
    bench.Send(0x74);
    EXPECT_FALSE(bench.device.State().streaming);
    EXPECT_TRUE(bench.device.State().streamParameters.empty());
}

TEST(ScannerDevice, SendsScheduledMessagesAndTakesTheAnswers) {
    sim::Scenario s;
    s.linkDelayMs = 200;
    s.messages = {{0x52, 300, 10, 11, 12, 0, 0, ""}, {0x58, 400, 20, 21, 0, 5, 0, "ABC"}};
    DeviceBench bench(s);
    LinkUp(bench);
    EXPECT_TRUE(bench.Tick(499).empty());
    const auto first = bench.Tick(1);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(PayloadOf(first[0]), (Bytes{0x12, 0x34, 0, 10, 0, 11, 0, 12}));
    const auto second = bench.Tick(100);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(PayloadOf(second[0]), (Bytes{0, 5, 0, 20, 0, 21, 0, 0, 'A', 'B', 'C'}));

    EXPECT_EQ(bench.Commands(bench.Send(0x50, {0x12, 0x34, 0x00, 0x0B})), (std::vector<int>{0x55}));
    EXPECT_TRUE(bench.Send(0x55, {0x52}).empty()); // the program's acknowledgement
    EXPECT_EQ(bench.device.State().messageAnswers, (std::vector<std::uint16_t>{11}));
}

TEST(ScannerDevice, RecordsMalformedInputAndGoesOn) {
    using Kind = sim::TranscriptEntry::Kind;
    const struct {
        const char* name;
        Bytes input;
        Kind kind;
    } cases[] = {
        {"wrong checksum", {0x01, 0x74, 0x8B, 0xFF}, Kind::BadFrame},
        {"zero length byte", {0x00}, Kind::StrayByte},
        {"frame cut short", {0x05, 0x72, 0x00}, Kind::HalfFrame},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceBench bench;
        EXPECT_TRUE(bench.Feed(c.input).empty());
        bench.Tick(500);
        const auto entries = bench.transcript.Entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().kind, c.kind);
        EXPECT_EQ(entries.back().bytes, c.input);
        EXPECT_EQ(bench.Commands(bench.Send(0x74)), (std::vector<int>{0x55}));
    }
}

} // namespace
