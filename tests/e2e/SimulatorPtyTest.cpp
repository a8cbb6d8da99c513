/*
 * Runs ScannerSimulator on a real pseudo-terminal and talks to it through PtyClient as the program
 * would. Each test starts the simulator, opens its slave path, writes encoded requests and reads
 * answers by size and timeout. Beyond plain question and answer, the tests cover the transcript,
 * reopening the port and one-shot fault rules. They also cover file transfers cut by a hang-up or
 * a stall, a file written by the program, pacing at line speed, and frames or garbage sent
 * unasked.
 */
#include "PtyClient.h"
#include "SimTestSupport.h"

#include "sim/Recording.h"
#include "sim/ScannerSimulator.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using sim::Bytes;
using simtest::FileArgs;
using simtest::Frame;
using simtest::PtyClient;
using Entry = sim::TranscriptEntry;

// Byte i is i * 31 + 7 truncated to eight bits, so a shifted or wrong byte shows in comparisons.
Bytes Pattern(std::size_t n) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 31 + 7);
    return b;
}

sim::Scenario WithLogFile(std::size_t size) {
    sim::Scenario s;
    // Folder 0 gets the log file holding size patterned bytes.
    s.files.push_back({0, sim::kLogFileName, Pattern(size)});
    return s;
}

TEST(SimulatorPty, IdentifiesAndKeepsATranscript) {
    sim::ScannerSimulator scanner(sim::Scenario{});
    std::string error;
    ASSERT_TRUE(scanner.Start(&error)) << error;
    PtyClient client(scanner.SlavePath());
    ASSERT_TRUE(client.IsOpen());

    // These are reset, 0x69 and identify; each answer is read by its exact size.
    const Bytes requests[] = {Frame(0x74), Frame(0x69), Frame(0x72)};
    const Bytes answers[] = {sim::EncodeAck(0x74), Frame(0x69, {0x00, 0x12, 0xD6, 0x87}),
                             Frame(0x72, {0x03, 0x10, 0x04, 0x00, 0x07, 0x00, 0x01, 0x00, 0xEF,
                                          0xCD, 0xAB, 0x89, 0x67, 0x45, 0x23, 0x01})};
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(client.Write(requests[i]));
        EXPECT_EQ(client.Read(answers[i].size()), answers[i]);
    }

    std::vector<Entry> frames;
    for (const Entry& e : scanner.transcript().Entries())
        if (e.kind == Entry::Kind::Frame)
            frames.push_back(e);
    // Three requests in and three answers out alternate, with times that never decrease.
    ASSERT_EQ(frames.size(), 6u);
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(frames[i].direction, i % 2 == 0 ? Entry::Direction::In : Entry::Direction::Out);
        EXPECT_EQ(frames[i].bytes, i % 2 == 0 ? requests[i / 2] : answers[i / 2]);
        if (i > 0) {
            EXPECT_GE(frames[i].ms, frames[i - 1].ms);
        }
    }
    // The formatted outgoing entry shows " > " followed by the acknowledgement of 0x74 in hex.
    EXPECT_NE(sim::Transcript::Format(frames[1]).find(" > 02 55 74 FF 35"), std::string::npos);
}

TEST(SimulatorPty, ThePortCanBeOpenedAgainAfterTheProgramClosedIt) {
    sim::ScannerSimulator scanner(sim::Scenario{});
    ASSERT_TRUE(scanner.Start());
    // Each round opens and closes a new client on the same path; the scanner must still answer and
    // must not treat the close as a hang-up.
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        PtyClient client(scanner.SlavePath());
        ASSERT_TRUE(client.Write(Frame(0xDA)));
        EXPECT_EQ(client.Read(5), sim::EncodeAck(0xDA));
    }
    EXPECT_FALSE(scanner.HungUp());
}

TEST(SimulatorPty, InjectedFaultsReachTheLine) {
    const Bytes serial = Frame(0x69, {0x00, 0x12, 0xD6, 0x87});
    const struct {
        const char* name;
        sim::FaultRule rule;
        std::size_t expectBytes;
        bool good;
    } cases[] = {
        {"wrong checksum", {0x69, sim::FaultRule::Action::BadChecksum}, serial.size(), false},
        {"half frame", {0x69, sim::FaultRule::Action::HalfFrame}, serial.size() / 2, false},
        {"garbage first",
         {0x69, sim::FaultRule::Action::Garbage, 0, 1, 5},
         5 + serial.size(),
         false},
        {"silence", {0x69, sim::FaultRule::Action::Silence}, 0, false},
    };
    // A fresh simulator per case keeps a rule from one case out of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::ScannerSimulator scanner(sim::Scenario{});
        ASSERT_TRUE(scanner.Start());
        PtyClient client(scanner.SlavePath());
        scanner.AddFaultRule(c.rule);
        ASSERT_TRUE(client.Write(Frame(0x69)));
        // Read gathers up to 64 bytes for 400 ms, so silence yields zero bytes instead of
        // blocking.
        const Bytes got = client.Read(64, 400ms);
        EXPECT_EQ(got.size(), c.expectBytes);
        EXPECT_NE(got, serial);
        // With garbage, the five garbage bytes come first and the healthy answer follows intact.
        if (c.rule.action == sim::FaultRule::Action::Garbage && got.size() > 5) {
            EXPECT_EQ(Bytes(got.begin() + 5, got.end()), serial);
        }
        // The fault was used once: the next request gets the healthy answer.
        ASSERT_TRUE(client.Write(Frame(0x69)));
        EXPECT_EQ(client.Read(serial.size()), serial);
    }
}

TEST(SimulatorPty, HangUpInTheMiddleOfAFileTransfer) {
    sim::Scenario s = WithLogFile(10000);
    // The transfer hangs up after 3000 of the 10000 bytes.
    s.transferFaults.push_back({sim::kLogFileName, 3000, sim::TransferFault::Action::HangUp});
    // The test's reading thread may stall a while on a loaded machine; the line waits for it.
    sim::SimTimeouts timeouts;
    timeouts.hangUpLingerMs = 10000;
    sim::ScannerSimulator scanner(s, timeouts);
    ASSERT_TRUE(scanner.Start());
    PtyClient client(scanner.SlavePath());
    ASSERT_TRUE(client.Write(Frame(0xB1, FileArgs(0, sim::kLogFileName))));
    const Bytes answer = client.Read(8);
    // The answer carries the file size low byte first: 0x2710 is 10000.
    EXPECT_EQ(answer, Frame(0xB1, {0x10, 0x27, 0, 0}));
    // This asks for the whole file, but only the 3000 bytes sent before the hang-up arrive.
    const Bytes data = client.Read(10000);
    const Bytes content = Pattern(10000);
    EXPECT_EQ(data, Bytes(content.begin(), content.begin() + 3000));
    EXPECT_TRUE(client.HungUp());
    EXPECT_TRUE(scanner.HungUp());
    // Waits up to a second for the transcript to note the hang-up.
    EXPECT_GE(scanner.transcript().WaitFor([](const Entry& e) { return e.note == "hang-up"; }, 1s),
              0);
    // The scanner's file is still there.
    EXPECT_EQ(scanner.File(0, sim::kLogFileName), Pattern(10000));
}

TEST(SimulatorPty, StalledTransferLeavesTheScannerAnswering) {
    sim::Scenario s = WithLogFile(5000);
    // The transfer stops after 1000 bytes without hanging up.
    s.transferFaults.push_back({sim::kLogFileName, 1000, sim::TransferFault::Action::Stall});
    sim::ScannerSimulator scanner(s);
    ASSERT_TRUE(scanner.Start());
    PtyClient client(scanner.SlavePath());
    ASSERT_TRUE(client.Write(Frame(0xB1, FileArgs(0, sim::kLogFileName))));
    // Within 500 ms only the 8-byte answer and the first 1000 bytes arrive.
    EXPECT_EQ(client.Read(8 + 5000, 500ms).size(), 8u + 1000u);
    EXPECT_FALSE(client.HungUp());
    // A reset is still acknowledged while the transfer is stalled.
    ASSERT_TRUE(client.Write(Frame(0x74)));
    EXPECT_EQ(client.Read(5), sim::EncodeAck(0x74));
}

TEST(SimulatorPty, ProgramsFileWriteLandsOnTheScanner) {
    sim::ScannerSimulator scanner(sim::Scenario{});
    ASSERT_TRUE(scanner.Start());
    PtyClient client(scanner.SlavePath());
    // The third byte, 51, matches the length of the data sent after the acknowledgement.
    Bytes request{0, 0, 51, 0, 0, 0};
    const Bytes name = FileArgs(0, sim::kConfigFileName);
    // begin() + 2 skips FileArgs' folder bytes, keeping the name and its zero byte.
    request.insert(request.end(), name.begin() + 2, name.end());
    ASSERT_TRUE(client.Write(Frame(0xB0, request)));
    EXPECT_EQ(client.Read(5), sim::EncodeAck(0xB0));
    ASSERT_TRUE(client.Write(Pattern(51)));
    // The data is acknowledged with the same 0xB0 acknowledgement as the request.
    EXPECT_EQ(client.Read(5), sim::EncodeAck(0xB0));
    EXPECT_EQ(scanner.File(0, sim::kConfigFileName), Pattern(51));
}

// Pacing is a behaviour, not a speed goal: the scanner must never deliver faster than the line.
TEST(SimulatorPty, PacedOutputIsNeverFasterThanTheLine) {
    sim::Scenario s = WithLogFile(2880);
    s.paced = true;
    sim::ScannerSimulator scanner(s);
    ASSERT_TRUE(scanner.Start());
    PtyClient client(scanner.SlavePath());
    // Timing starts before the request is written, so the whole exchange is measured.
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(client.Write(Frame(0xB1, FileArgs(0, sim::kLogFileName))));
    ASSERT_EQ(client.Read(8 + 2880).size(), 8u + 2880u);
    const double took =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // This is the least time 8 + 2880 bytes take at the line rate.
    const double lineTime = (8.0 + 2880.0) / sim::LinePacer::kLineBytesPerSecond;
    // Up to one chunk may go out at once ahead of the schedule.
    EXPECT_GE(took, lineTime - 32.0 / sim::LinePacer::kLineBytesPerSecond);
}

TEST(SimulatorPty, SendsOnItsOwnAndHangsUpOnRequest) {
    sim::ScannerSimulator scanner(sim::Scenario{});
    ASSERT_TRUE(scanner.Start());
    PtyClient client(scanner.SlavePath());
    // The frame goes out with no request before it.
    scanner.SendFrame(0x54, {0x00, 0x00, 0x00, 0x05});
    EXPECT_EQ(client.Read(8), Frame(0x54, {0x00, 0x00, 0x00, 0x05}));
    scanner.SendGarbage({0xEE, 0xEE});
    EXPECT_EQ(client.Read(2), (Bytes{0xEE, 0xEE}));
    scanner.HangUp();
    // Reads with a 2 s timeout so the hang-up can reach the client.
    client.Read(1, 2s);
    EXPECT_TRUE(client.HungUp());
    EXPECT_TRUE(scanner.HungUp());
}

} // namespace
