/*
 * Exercises the simulated scanner device through a DeviceBench. Send frames a request, Feed passes
 * raw bytes and Tick advances the bench's clock; each returns the output then due, and the tests
 * compare its commands, payloads and delays. A Scenario given when the bench is made decides the
 * answers, the timed events and messages, the reactions and the fault rules, so each case builds
 * its own bench. Many tests first raise the link with LinkUp, because several requests are refused
 * without it. The file tests look at the device's stored files, and the malformed-input test reads
 * its transcript.
 */
#include "SimTestSupport.h"

#include <gtest/gtest.h>

namespace {

using sim::Bytes;
using sim::SimOutput;
using simtest::CmdOf;
using simtest::DeviceBench;
using simtest::FileArgs;
using simtest::Frame;
using simtest::PayloadOf;

// One request with its payload, and the single answer expected for it, given as the answer's
// command and payload.
struct ExchangeCase {
    const char* name;
    std::uint8_t request;
    Bytes payload;
    int answer;
    Bytes answerPayload;
};

// Requests answered by one frame, before any link to a control unit.
TEST(ScannerDevice, AnswersTheSingleFrameRequests) {
    // An answer 0x55 whose payload is the request's command is an acknowledgement. 0x3E with 00 00
    // answers what cannot be served: here an unknown command, and faults asked for before any
    // link. The year request carries the model code 12 34 followed by 07 E1, which is 2017.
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
        {"first extra question", 0x40, {0x12, 0x34, 0x01}, 0x55, {0x40}},
        {"eighth extra question", 0x3E, {0x12, 0x34, 0x00}, 0x55, {0x3E}},
        {"faults without a link", 0x13, {0x12, 0x34}, 0x3E, {0x00, 0x00}},
        {"unknown request", 0x99, {}, 0x3E, {0x00, 0x00}},
    };
    // A new bench for each case, so no state carries over. Each answer must be exactly one frame
    // with a good checksum.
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
    // A 51-byte file with a distinct byte at each place, so any misplaced byte shows.
    Bytes config(51);
    for (std::size_t i = 0; i < config.size(); ++i)
        config[i] = static_cast<std::uint8_t>(i * 7);
    // The write request is two zero bytes, the size 51 as four little-endian bytes, then the name.
    // The first two bytes that FileArgs gives are skipped, since the request already starts with
    // its own two.
    Bytes request{0x00, 0x00, 51, 0, 0, 0};
    const Bytes name = FileArgs(0, "DIAGFILE.LOG");
    request.insert(request.end(), name.begin() + 2, name.end());

    // The request and the first part of the data arrive together; the rest later.
    Bytes first = simtest::Frame(0xB0, request);
    first.insert(first.end(), config.begin(), config.begin() + 20);
    // The request is acknowledged at once, and the 20 bytes fed with it count as data. A second
    // acknowledgement comes only when the other 31 bytes complete the file.
    EXPECT_EQ(bench.Commands(bench.Feed(first)), (std::vector<int>{0x55}));
    EXPECT_EQ(bench.Commands(bench.Feed(Bytes(config.begin() + 20, config.end()))),
              (std::vector<int>{0x55}));
    // The file is found under a lower-case name, so names match regardless of case.
    EXPECT_EQ(bench.device.File(0, "diagfile.log"), config);

    // 0xB2 answers with eight bytes: the device's FileCrc of the content as a big-endian 64-bit
    // number.
    auto info = bench.Send(0xB2, name);
    ASSERT_EQ(info.size(), 1u);
    EXPECT_EQ(PayloadOf(info[0]).size(), 8u);
    EXPECT_EQ(PayloadOf(info[0]), [&] {
        Bytes crc;
        sim::PutU64BE(crc, sim::ScannerDevice::FileCrc(config));
        return crc;
    }());
    // Kept above 1 so that an existing file's check cannot look like the all-zero answer a missing
    // file gets further down.
    EXPECT_GT(sim::ScannerDevice::FileCrc(config), 1u);

    // 0xB1 answers with a frame holding the size, little-endian, followed by the content as raw
    // bytes outside any frame.
    const auto read = bench.Send(0xB1, name);
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(PayloadOf(read[0]), (Bytes{51, 0, 0, 0}));
    EXPECT_EQ(read[1].kind, SimOutput::Kind::Raw);
    EXPECT_EQ(read[1].bytes, config);

    // 0xBD deletes the file; after that, the check answers eight zero bytes.
    EXPECT_EQ(bench.Commands(bench.Send(0xBD, name)), (std::vector<int>{0x55}));
    EXPECT_FALSE(bench.device.File(0, "DIAGFILE.LOG"));
    EXPECT_EQ(PayloadOf(bench.Send(0xB2, name)[0]), Bytes(8, 0));
    // A missing file reads as zero bytes, with no data after the answer.
    const auto missing = bench.Send(0xB1, name);
    ASSERT_EQ(missing.size(), 1u);
    EXPECT_EQ(PayloadOf(missing[0]), (Bytes{0, 0, 0, 0}));
}

// A write announcing 10 bytes gets only 4. With rawWriteIdleMs at 1000, the old 3-byte file is
// still in place both 1 ms before that time and at it, so a partial write is never stored.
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
    // A file name must end with a single closing zero, must not be empty and must not be a path. A
    // write needs its four size bytes. The bytes 01 00 00 02, read little-endian, are 0x02000001,
    // which is 33554433 bytes: one more than twice 16 MiB.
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
        // Each malformed request gets one 0x3E and does not switch the device to raw file data.
        const auto out = bench.Send(c.cmd, c.payload);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(CmdOf(out[0]), 0x3E);
        // Nothing waits for file data: the next frame is answered.
        EXPECT_EQ(bench.Commands(bench.Send(0x74)), (std::vector<int>{0x55}));
    }
}

// Returns a default scenario after one edit, so each case states only the field it changes.
// Lambdas without captures convert to the function pointer.
sim::Scenario With(void (*edit)(sim::Scenario&)) {
    sim::Scenario s;
    edit(s);
    return s;
}

// Runs the start of a diagnosis in order: adapter 0x60, programme 0xB3, version 0x0F, model 0x11
// and link 0x12. Each scenario changes one step. A refused programme answers 0x5A after the
// acknowledgement instead of 0x00, a refused model answers 0xFD instead of 0x01, and an adapter
// error answers 0xFF.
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
        // The programme name is kept even when loading it is refused.
        EXPECT_EQ(bench.device.State().programme, "00007.flx");
        std::vector<int> version;
        // Asks for the version until it answers 0x0F, at most five times, which collects the busy
        // case's 0xBB, 0xBB, 0x0F without looping on a device that stays busy.
        for (int i = 0; i < 5 && (version.empty() || version.back() != 0x0F); ++i)
            version.push_back(bench.Commands(bench.Send(0x0F)).at(0));
        EXPECT_EQ(version, c.version);
        EXPECT_EQ(bench.Commands(bench.Send(0x11, {0x12, 0x34})), c.model);
        const auto link = bench.Send(0x12, {0x12, 0x34});
        EXPECT_EQ(bench.Commands(link), c.link);
        // The link answer leaves after the scenario's linkDelayMs.
        EXPECT_EQ(link.back().delayMs, c.scenario.linkDelayMs);
        // The link answer echoes the model code.
        EXPECT_EQ(PayloadOf(link.back()), (Bytes{0x12, 0x34}));
        // The link counts as active only when the last answer is 0x40; the answer 0x41 leaves it
        // down.
        EXPECT_EQ(bench.device.State().linkActive, c.link.back() == 0x40);
    }
}

// Sends the model request and then the link request for model 12 34, dropping both answers. It
// returns the bench so another call can follow.
DeviceBench& LinkUp(DeviceBench& bench) {
    bench.Send(0x11, {0x12, 0x34});
    bench.Send(0x12, {0x12, 0x34});
    return bench;
}

// 100 faults whose first field is 1, one whose first field is 0 and one whose first field is 3.
// They come out as two 0x32 frames, one 0x36 frame, one 0x16 frame and the end marker 0x37.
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
    // The fault whose first field is 0 goes in the 0x36 frame; its body, before the two trailing
    // bytes, is 03 01 85.
    EXPECT_EQ(Bytes(out[2].bytes.begin() + 6, out[2].bytes.end() - 2), (Bytes{0x03, 1, 0x85}));
    EXPECT_EQ(PayloadOf(out[3]), (Bytes{1, 0, 2, 0x01, 0x23, 2, 7}));

    // Clearing empties the list: the next read has the end marker only.
    EXPECT_EQ(bench.Commands(bench.Send(0x15, {0x12, 0x34})), (std::vector<int>{0x38}));
    EXPECT_EQ(bench.Commands(bench.Send(0x13, {0x12, 0x34})), (std::vector<int>{0x37}));
}

// Forty parameters of format 0x21, each valued 10.0, streamed every 100 ms once they are added and
// the stream is started.
TEST(ScannerDevice, StreamsTheParametersAdded) {
    sim::Scenario s;
    for (std::uint16_t code = 1; code <= 40; ++code)
        s.parameters.push_back({code, 0x21, 10.0, 0.0, 1000});
    s.streamIntervalMs = 100;
    DeviceBench bench(s);
    LinkUp(bench);
    // Code 0x63 is not in the scenario and gets 0xF3; codes 1 to 40 each get 0x30.
    EXPECT_EQ(bench.Commands(bench.Send(0x30, {0x12, 0x34, 0x00, 0x63, 1})),
              (std::vector<int>{0xF3}));
    for (std::uint8_t code = 1; code <= 40; ++code)
        EXPECT_EQ(bench.Commands(bench.Send(0x30, {0x12, 0x34, 0x00, code, 1})),
                  (std::vector<int>{0x30}));
    // 0x31 starts the stream and is acknowledged.
    EXPECT_EQ(bench.Commands(bench.Send(0x31, {0x12, 0x34})), (std::vector<int>{0x55}));

    // The first beat is due at once and comes as two 0x35 frames. 36 records of 7 bytes give a
    // length byte of 3 + 252 = 255, so the other 4 records go in a second frame.
    const auto first = bench.Tick(0);
    ASSERT_EQ(bench.Commands(first), (std::vector<int>{0x35, 0x35}));
    EXPECT_EQ(first[0].bytes[0], 3 + 7 * 36);
    EXPECT_EQ(first[1].bytes[0], 3 + 7 * 4);
    // Record: code, format, IEEE single big-endian (10.0f = 41 20 00 00).
    EXPECT_EQ(Bytes(first[0].bytes.begin() + 4, first[0].bytes.begin() + 11),
              (Bytes{0x00, 0x01, 0x21, 0x41, 0x20, 0x00, 0x00}));
    // The next beat is 100 ms later: nothing at 99 ms, two frames at 100 ms.
    EXPECT_TRUE(bench.Tick(99).empty());
    EXPECT_EQ(bench.Tick(1).size(), 2u);
    // A full output queue skips a beat instead of piling up frames.
    EXPECT_TRUE(bench.Tick(100, sim::ScannerDevice::kStreamBacklogLimit + 1).empty());
    // 0x32 stops the stream, so nothing follows in 500 ms, several beats' time.
    EXPECT_EQ(bench.Commands(bench.Send(0x32, {0x12, 0x34})), (std::vector<int>{0x55}));
    EXPECT_TRUE(bench.Tick(500).empty());
    // A reset ends the stream and forgets its parameters.
    bench.Send(0x31, {0x12, 0x34});
    bench.Send(0x74);
    EXPECT_FALSE(bench.device.State().streaming);
    EXPECT_TRUE(bench.device.State().streamParameters.empty());
}

TEST(ScannerDevice, SendsScheduledMessagesAndTakesTheAnswers) {
    // Messages are timed from the link answer. With linkDelayMs at 200, the first message, at 300,
    // is due at 500; the second, at 400, is due 100 ms later.
    sim::Scenario s;
    s.linkDelayMs = 200;
    s.messages = {{0x52, 300, 10, 11, 12, 0, 0, ""}, {0x58, 400, 20, 21, 0, 5, 0, "ABC"}};
    DeviceBench bench(s);
    LinkUp(bench);
    EXPECT_TRUE(bench.Tick(499).empty());
    const auto first = bench.Tick(1);
    ASSERT_EQ(first.size(), 1u);
    // The first payload is the model code followed by three words. The second starts with 00 05
    // instead of the model code and ends with its text.
    EXPECT_EQ(PayloadOf(first[0]), (Bytes{0x12, 0x34, 0, 10, 0, 11, 0, 12}));
    const auto second = bench.Tick(100);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(PayloadOf(second[0]), (Bytes{0, 5, 0, 20, 0, 21, 0, 0, 'A', 'B', 'C'}));

    // 0x50 carries the answer 11 for model 12 34 and is acknowledged. The program's own
    // acknowledgement of 0x52 draws no answer, and the device has then recorded 11.
    EXPECT_EQ(bench.Commands(bench.Send(0x50, {0x12, 0x34, 0x00, 0x0B})), (std::vector<int>{0x55}));
    EXPECT_TRUE(bench.Send(0x55, {0x52}).empty()); // the program's acknowledgement
    EXPECT_EQ(bench.device.State().messageAnswers, (std::vector<std::uint16_t>{11}));
}

// Reactions follow the request's own answer: each its delay after the item before it, on the
// n-th request only or for one code only; the end of an actuator test follows its exit.
TEST(ScannerDevice, ReactionsAndTheActuatorEnd) {
    // Builds a reaction to one request. nth and code narrow which requests of that command trigger
    // it, and the message goes out delayMs after the item before it.
    const auto reaction = [](std::uint8_t request, int nth, int code, int delayMs,
                             std::uint8_t command, std::uint16_t message) {
        sim::SimReaction r;
        r.request = request;
        r.nth = nth;
        r.code = code;
        r.delayMs = delayMs;
        r.message.command = command;
        r.message.message = message;
        return r;
    };
    sim::Scenario s;
    const sim::SimReaction signal = reaction(0x21, 0, -1, 30, 0x4F, 7);
    const sim::SimReaction second = reaction(0x22, 2, -1, 0, 0x46, 8);
    sim::SimReaction forCode = reaction(0x28, 0, 5, 10, 0x56, 9);
    forCode.message.dataSize = 4;
    sim::SimReaction lost = reaction(0x23, 0, -1, 0, 0x41, 0);
    lost.raw = true;
    lost.payload = {0x04, 0xB5};
    // 0x21 reacts on its first request after 30 ms; 0x22 reacts on one request only; 0x28 reacts
    // only for code 5, with a data size; and 0x23 sends the raw bytes 04 B5 as a 0x41.
    s.reactions = {signal, second, forCode, lost};
    DeviceBench bench(s);
    LinkUp(bench);
    const auto started = bench.Send(0x21, {0x12, 0x34, 0x00, 0x01});
    ASSERT_EQ(bench.Commands(started), (std::vector<int>{0x55, 0x4F}));
    EXPECT_EQ(started[1].delayMs, 30);
    EXPECT_EQ(PayloadOf(started[1]), (Bytes{0x12, 0x34, 0, 7}));
    // The 0x22 reaction, with nth 2, fires on the second request only, not on the first or the
    // third.
    EXPECT_EQ(bench.Commands(bench.Send(0x22, {0x12, 0x34, 0x00, 0x01})), (std::vector<int>{0x55}));
    const auto again = bench.Send(0x22, {0x12, 0x34, 0x00, 0x01});
    ASSERT_EQ(bench.Commands(again), (std::vector<int>{0x55, 0x46}));
    EXPECT_EQ(PayloadOf(again[1]), (Bytes{0x12, 0x34, 0, 0, 0, 8})); // the message at word 6
    EXPECT_EQ(bench.Commands(bench.Send(0x22, {0x12, 0x34, 0x00, 0x01})), (std::vector<int>{0x55}));
    // Code 4 does not trigger the code-5 reaction; code 5 does, and the data size follows the
    // message word.
    EXPECT_EQ(bench.Commands(bench.Send(0x28, {0x12, 0x34, 0x00, 0x04})), (std::vector<int>{0x55}));
    const auto entry = bench.Send(0x28, {0x12, 0x34, 0x00, 0x05});
    ASSERT_EQ(bench.Commands(entry), (std::vector<int>{0x55, 0x56}));
    EXPECT_EQ(PayloadOf(entry[1]), (Bytes{0x12, 0x34, 0, 9, 4}));
    // The actuator exit is followed by the default end: 0x43 with the model code.
    const auto ended = bench.Send(0x24, {0x12, 0x34, 0x00, 0x01});
    ASSERT_EQ(bench.Commands(ended), (std::vector<int>{0x55, 0x43}));
    EXPECT_EQ(PayloadOf(ended[1]), (Bytes{0x12, 0x34}));
    // The raw reaction arrives as a 0x41 with payload 04 B5, and the link is down afterwards.
    const auto cut = bench.Send(0x23, {0x12, 0x34, 0x00, 0x01});
    ASSERT_EQ(bench.Commands(cut), (std::vector<int>{0x55, 0x41}));
    EXPECT_EQ(PayloadOf(cut[1]), (Bytes{0x04, 0xB5}));
    EXPECT_FALSE(bench.device.State().linkActive);

    // With actuatorEnd at 0x45, that command follows the exit; with 0, nothing follows the
    // acknowledgement.
    for (const std::uint8_t end : {std::uint8_t{0x45}, std::uint8_t{0}}) {
        sim::Scenario e;
        e.actuatorEnd = end;
        DeviceBench other(e);
        LinkUp(other);
        const auto out = other.Send(0x24, {0x12, 0x34, 0x00, 0x01});
        const std::vector<int> expected =
            end == 0 ? std::vector<int>{0x55} : std::vector<int>{0x55, end};
        EXPECT_EQ(other.Commands(out), expected);
    }
}

// The codes of 0x1E pages put together as the program does: in page order, each page
// announcing the same count.
std::vector<std::uint16_t> PagedCodes(const std::vector<SimOutput>& pages) {
    // Byte 0 of each page must be the page count and byte 1 its number counting from 1, followed
    // by big-endian 16-bit codes. The EXPECTs here report under the calling case's trace.
    std::vector<std::uint16_t> codes;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Bytes p = PayloadOf(pages[i]);
        EXPECT_EQ(p.at(0), pages.size());
        EXPECT_EQ(p.at(1), i + 1);
        EXPECT_EQ(p.size() % 2, 0u);
        for (std::size_t at = 2; at + 1 < p.size(); at += 2)
            codes.push_back(static_cast<std::uint16_t>(p[at] << 8 | p[at + 1]));
    }
    return codes;
}

// The scenario's valid-parameter codes follow the link answer in pages. Five codes at page size 2
// make pages of 2, 2 and 1. 130 codes at size 500 still take two pages, because a page is cut to
// what fits a frame. Page size 0 acts as 1. With one code per page the count stops at 255, the
// largest byte, so only 255 of the 300 codes go out.
TEST(ScannerDevice, LinkAnswerIsFollowedByTheValidParameterPages) {
    const struct {
        const char* name;
        std::size_t codes;
        int pageSize;
        std::uint8_t linkAnswer;
        std::size_t pages, sent; // pages sent, codes in them
    } cases[] = {
        {"no list, no page", 0, 16, 0x40, 0, 0},
        {"one page", 3, 16, 0x40, 1, 3},
        {"last page short", 5, 2, 0x40, 3, 5},
        {"pages exactly full", 4, 2, 0x40, 2, 4},
        {"page size kept to what fits a frame", 130, 500, 0x40, 2, 130},
        {"page size 0 taken as 1", 2, 0, 0x40, 2, 2},
        {"at most 255 pages", 300, 1, 0x40, 255, 255},
        {"link inactive, no page", 3, 16, 0x41, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.linkAnswer = c.linkAnswer;
        s.linkDelayMs = 150;
        for (std::size_t i = 0; i < c.codes; ++i)
            s.validParams.push_back(static_cast<std::uint16_t>(0x1234 + 0x101 * i));
        s.validParamsPageSize = c.pageSize;
        DeviceBench bench(s);
        bench.Send(0x11, {0x12, 0x34});
        const auto out = bench.Send(0x12, {0x12, 0x34});
        // Acknowledged at once, the link answer after its delay, the pages right behind it.
        std::vector<int> expected{0x55, c.linkAnswer};
        expected.insert(expected.end(), c.pages, 0x1E);
        ASSERT_EQ(bench.Commands(out), expected);
        // The link answer waits its 150 ms, and the pages follow with no delay of their own.
        EXPECT_EQ(out[1].delayMs, 150);
        const std::vector<SimOutput> pages(out.begin() + 2, out.end());
        for (const auto& p : pages) {
            EXPECT_TRUE(sim::IsGoodFrame(p.bytes));
            EXPECT_EQ(p.delayMs, 0);
        }
        EXPECT_EQ(PagedCodes(pages), std::vector<std::uint16_t>(s.validParams.begin(),
                                                                s.validParams.begin() + c.sent));
    }
}

// With linkDelayMs at 200, an event at 300 goes out at 500. The events 0x41, 0x3D and 0x3F end the
// link, and the others keep it. An event marked as an acknowledgement sends the acknowledgement of
// its command instead of the frame, so even 0x41 leaves the link up.
TEST(ScannerDevice, EventsGoOutAfterTheLinkAndSomeEndIt) {
    const struct {
        const char* name;
        sim::SimEvent event;
        Bytes sent;
        bool linkAfter;
    } cases[] = {
        {"link inactive", {0x41, 300, {0x12, 0x34}, false}, Frame(0x41, {0x12, 0x34}), false},
        {"protocol not found", {0x3D, 300, {}, false}, Frame(0x3D), false},
        {"protocol not supported", {0x3F, 300, {0, 0}, false}, Frame(0x3F, {0, 0}), false},
        {"request unavailable", {0x3E, 300, {0x12, 0x34}, false}, Frame(0x3E, {0x12, 0x34}), true},
        {"link active again", {0x40, 300, {0x12, 0x34}, false}, Frame(0x40, {0x12, 0x34}), true},
        {"notice 0x50",
         {0x50, 300, {0x12, 0x34, 0, 1}, false},
         Frame(0x50, {0x12, 0x34, 0, 1}),
         true},
        {"removal of a message",
         {0x54, 300, {0x12, 0x34, 0, 2}, false},
         Frame(0x54, {0x12, 0x34, 0, 2}),
         true},
        {"acknowledgement", {0x52, 300, {}, true}, sim::EncodeAck(0x52), true},
        {"acknowledgement of 0x41, not the frame",
         {0x41, 300, {}, true},
         sim::EncodeAck(0x41),
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.linkDelayMs = 200;
        s.faults.push_back({1, 0x00, 0x01, 0x52, 0x23, {}, 0, 0});
        s.events = {c.event};
        DeviceBench bench(s);
        LinkUp(bench);
        EXPECT_TRUE(bench.Tick(499).empty());
        const auto out = bench.Tick(1);
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(out[0].bytes, c.sent);
        EXPECT_EQ(bench.device.State().linkActive, c.linkAfter);
        // Requests that need the link are refused once it has ended.
        const std::vector<int> faults =
            c.linkAfter ? std::vector<int>{0x32, 0x37} : std::vector<int>{0x3E};
        EXPECT_EQ(bench.Commands(bench.Send(0x13, {0x12, 0x34})), faults);
        // Each event goes out once: nothing follows in the next 10 s.
        EXPECT_TRUE(bench.Tick(10000).empty());
    }
}

// A per-system entry replaces the scenario's behaviour while that system's programme is loaded.
// System 101 refuses its programme, and 104 acknowledges the link without ever answering it.
TEST(ScannerDevice, ProgrammeRunChoosesTheSystemsBehaviour) {
    sim::Scenario s;
    s.ecuId = "BASE";
    sim::SimSystem refused;
    refused.programmeAccepted = false;
    s.systems[101] = refused;
    sim::SimSystem quiet;
    quiet.linkSilent = true;
    quiet.ecuId = "TA";
    s.systems[104] = quiet;
    DeviceBench bench(s);
    // The programme's folder must be its system code.
    EXPECT_EQ(bench.Commands(bench.Send(0xB3, FileArgs(7, "00102.flx"))),
              (std::vector<int>{0x55, 0x5A}));
    EXPECT_EQ(bench.Commands(bench.Send(0xB3, FileArgs(101, "00101.flx"))),
              (std::vector<int>{0x55, 0x5A}));
    EXPECT_EQ(bench.Commands(bench.Send(0xB3, FileArgs(104, "00104.flx"))),
              (std::vector<int>{0x55, 0x00}));
    // The link request is acknowledged and never answered.
    EXPECT_EQ(bench.Commands(bench.Send(0x12, {0x12, 0x34})), (std::vector<int>{0x55}));
    EXPECT_TRUE(bench.Tick(5000).empty());
    // Another system's programme brings the scenario's own behaviour back.
    EXPECT_EQ(bench.Commands(bench.Send(0xB3, FileArgs(102, "00102.flx"))),
              (std::vector<int>{0x55, 0x00}));
    // Under 102, which has no entry of its own, the link is answered with 0x40, and 0x14 returns
    // the scenario's ecuId BASE after the first two payload bytes.
    EXPECT_EQ(bench.Commands(bench.Send(0x12, {0x12, 0x34})), (std::vector<int>{0x55, 0x40}));
    const auto id = bench.Send(0x14);
    ASSERT_FALSE(id.empty());
    const Bytes payload = PayloadOf(id[0]);
    EXPECT_EQ(std::string(payload.begin() + 2, payload.end()), "BASE");
    // Adapter programmings are recorded.
    bench.Send(0x61, {1, 2, 3, 4, 5});
    EXPECT_EQ(bench.device.State().adapterProgrammings, (std::vector<Bytes>{{1, 2, 3, 4, 5}}));
}

// Events and scheduled messages share one time line. 0x54 and 0x50 are both at 100, and the
// message comes first; then 0x52 at 250 and 0x51 at 400.
TEST(ScannerDevice, EventsAndMessagesGoOutInTimeOrderUntilAReset) {
    sim::Scenario s;
    s.linkDelayMs = 0;
    s.events = {{0x51, 400, {0x12, 0x34}, false}, {0x50, 100, {0x12, 0x34}, false}};
    s.messages = {{0x52, 250, 2, 0, 0, 0, 0, ""}, {0x54, 100, 2, 0, 0, 0, 0, ""}};
    DeviceBench bench(s);
    LinkUp(bench);
    EXPECT_EQ(bench.Commands(bench.Tick(1000)), (std::vector<int>{0x54, 0x50, 0x52, 0x51}));

    // A new link plans them again; a reset in between drops what has not gone out.
    bench.Send(0x12, {0x12, 0x34});
    // Within 200 ms of the new link, only the two items due at 100 have gone out; the reset then
    // drops 0x52 and 0x51.
    EXPECT_EQ(bench.Commands(bench.Tick(200)), (std::vector<int>{0x54, 0x50}));
    bench.Send(0x74);
    EXPECT_TRUE(bench.Tick(1000).empty());
}

// A request listed as unavailable gets 0x3E echoing the model code, and the link stays up. When
// 0x12 itself is listed, LinkUp's link fails, the repeated link request gets only 0x3E, and the
// link stays down.
TEST(ScannerDevice, UnavailableRequestsGetRequestUnavailable) {
    const struct {
        const char* name;
        std::vector<std::uint8_t> unavailable;
        std::uint8_t request;
        std::vector<int> answer;
        bool linkAfter;
    } cases[] = {
        {"faults", {0x13}, 0x13, {0x3E}, true},
        {"identity of the control unit", {0x13, 0x14}, 0x14, {0x3E}, true},
        {"others still answered", {0x13}, 0x15, {0x38}, true},
        {"the link itself: no acknowledgement, no link", {0x12}, 0x12, {0x3E}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.unavailableRequests = c.unavailable;
        DeviceBench bench(s);
        LinkUp(bench);
        const auto out = bench.Send(c.request, {0x12, 0x34});
        ASSERT_EQ(bench.Commands(out), c.answer);
        EXPECT_EQ(PayloadOf(out[0]), (Bytes{0x12, 0x34}));
        EXPECT_EQ(bench.device.State().linkActive, c.linkAfter);
    }
}

// After the link answer 0x3D only the requests the scenario still serves get their answers.
TEST(ScannerDevice, RequestsServedWithoutTheLink) {
    // With the link answer 0x3D the link never becomes active, but servedWithoutLink still lets
    // the listed requests through: the fault read gives 0x32 and 0x37, and the clear gives 0x38.
    const struct {
        const char* name;
        std::vector<std::uint8_t> served;
        std::uint8_t request;
        std::vector<int> answer;
    } cases[] = {
        {"faults served", {0x13, 0x15}, 0x13, {0x32, 0x37}},
        {"clear served", {0x13, 0x15}, 0x15, {0x38}},
        {"others still need the link", {0x13, 0x15}, 0x14, {0x3E}},
        {"nothing served", {}, 0x13, {0x3E}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.linkAnswer = 0x3D;
        s.servedWithoutLink = c.served;
        s.faults = {{1, 0x00, 0x01, 0x52, 0x23, {}, 0, 0}};
        DeviceBench bench(s);
        bench.Send(0x11, {0x12, 0x34});
        EXPECT_EQ(bench.Commands(bench.Send(0x12, {0x12, 0x34})), (std::vector<int>{0x55, 0x3D}));
        EXPECT_EQ(bench.Commands(bench.Send(c.request, {0x12, 0x34})), c.answer);
        EXPECT_FALSE(bench.device.State().linkActive);
    }
}

// The faults a diagnosis session must survive, each on one frame of a real answer; the same
// request asked again is answered in full.
TEST(ScannerDevice, FaultRulesHitOneFrameOfAnAnswer) {
    using A = sim::FaultRule::Action;
    // kLast picks the last frame of an answer; otherwise the sixth field gives the frame's index
    // from 0. Index 1 of 55 40 1E is the link answer 40. HangUp leaves an output with no command,
    // read as -1. Replace sends a frame with the fifth field's command, 0x35, in place of the
    // model answer.
    constexpr int kLast = sim::FaultRule::kLast;
    const struct {
        const char* name;
        sim::FaultRule rule;
        Bytes payload;
        std::vector<int> spoilt, healthy;
    } cases[] = {
        {"programme acknowledged, never loaded",
         {0xB3, A::Silence, 0, 1, 0, 1},
         FileArgs(700, "00700.flx"),
         {0x55},
         {0x55, 0x00}},
        {"link acknowledged, no link answer",
         {0x12, A::Silence, 0, 1, 0, 1},
         {0x12, 0x34},
         {0x55, 0x1E},
         {0x55, 0x40, 0x1E}},
        {"line drops at the link answer",
         {0x12, A::HangUp, 0, 1, 0, 1},
         {0x12, 0x34},
         {0x55, -1},
         {0x55, 0x40, 0x1E}},
        {"faults without their end",
         {0x13, A::Silence, 0, 1, 0, kLast},
         {0x12, 0x34},
         {0x32},
         {0x32, 0x37}},
        {"control-unit text lost",
         {0x14, A::Silence, 0, 1, 0, 1},
         {0x12, 0x34},
         {0x14},
         {0x14, 0x15}},
        {"model answered by an unrelated frame",
         {0x11, A::Replace, 0, 1, 0x35},
         {0x12, 0x34},
         {0x35},
         {0x01}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.faults.push_back({1, 0x00, 0x01, 0x52, 0x23, {}, 0, 0});
        // One fault and one valid parameter give the fault read and the link answer more than one
        // frame each.
        s.validParams = {0x000C};
        DeviceBench bench(s);
        // The rule is added after LinkUp, so the link-up's own requests are not hit. Its fourth
        // field, 1, lets it act once, which is why the repeat is answered in full.
        LinkUp(bench).device.Faults().AddRule(c.rule);
        const auto request = static_cast<std::uint8_t>(c.rule.request);
        EXPECT_EQ(bench.Commands(bench.Send(request, c.payload)), c.spoilt);
        EXPECT_EQ(bench.Commands(bench.Send(request, c.payload)), c.healthy);
    }
}

// The keep-alive probe is acknowledged; a rule for all of them makes the scanner go quiet
// without touching the other answers.
TEST(ScannerDevice, KeepAliveCanFallSilentForGood) {
    sim::Scenario s;
    // From the second keep-alive on, with no end to the count, the answer is withheld: the first
    // is acknowledged and the next five get nothing.
    s.faultRules.push_back({0xDA, sim::FaultRule::Action::Silence, 1, -1});
    DeviceBench bench(s);
    LinkUp(bench);
    EXPECT_EQ(bench.Commands(bench.Send(0xDA)), (std::vector<int>{0x55}));
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(bench.Send(0xDA).empty());
    // The fault read still answers, with only the end marker because there are no faults, which
    // shows the link is still up.
    EXPECT_EQ(bench.Commands(bench.Send(0x13, {0x12, 0x34})), (std::vector<int>{0x37}));
    // A reset after the link is acknowledged and ends it.
    EXPECT_EQ(bench.Commands(bench.Send(0x74)), (std::vector<int>{0x55}));
    EXPECT_FALSE(bench.device.State().linkActive);
}

// Each bad input gives no output and is recorded in the transcript with its own kind and its exact
// bytes; afterwards the device reads frames again.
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
        // The pause lets the device give up on a cut-short frame before the transcript is read.
        bench.Tick(500);
        const auto entries = bench.transcript.Entries();
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.back().kind, c.kind);
        EXPECT_EQ(entries.back().bytes, c.input);
        EXPECT_EQ(bench.Commands(bench.Send(0x74)), (std::vector<int>{0x55}));
    }
}

} // namespace
