// The simulator's live stream read back by the program's own codec, its pacing rule, and its
// faults.

#include "PtyClient.h"
#include "SimTestSupport.h"

#include "link/TFrame.h"
#include "sim/ScannerSimulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <optional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using sim::Bytes;
using sim::SimOutput;
using sim::SimParameter;
using simtest::CmdOf;
using simtest::DeviceBench;
using simtest::Frame;
using simtest::PayloadOf;
using Wave = SimParameter::Wave;

// The NaN and infinity cases check that non-finite values survive encoding and decoding.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Only code, format, wave and base are set; every other field keeps SimParameter's default.
SimParameter Param(std::uint16_t code, std::uint8_t format, Wave wave, double base = 0) {
    SimParameter p;
    p.code = code;
    p.format = format;
    p.wave = wave;
    p.base = base;
    return p;
}

// A Raw wave streams the given values in turn, one per frame, as the {7, NaN} parameter in the
// wave test shows by alternating.
SimParameter Raw(std::uint16_t code, std::uint8_t format, std::vector<double> values) {
    SimParameter p = Param(code, format, Wave::Raw);
    p.values = std::move(values);
    return p;
}

// oneFrame sets textInOneFrame: true sends the whole text in one frame, false spreads it one chunk
// a frame.
SimParameter Text(std::uint16_t code, std::uint8_t format, std::string text, bool oneFrame) {
    SimParameter p = Param(code, format, Wave::Text);
    p.text = std::move(text);
    p.textInOneFrame = oneFrame;
    return p;
}

// Links, adds every parameter of the scenario and starts the stream linkToStreamMs later.
void StartStream(DeviceBench& bench, const sim::Scenario& s, int linkToStreamMs = 0) {
    // Each 0x30 request carries the parameter code high byte first, then 1.
    bench.Send(0x11, {0x12, 0x34});
    bench.Send(0x12, {0x12, 0x34});
    for (const SimParameter& p : s.parameters)
        bench.Send(0x30, {0x12, 0x34, static_cast<std::uint8_t>(p.code >> 8),
                          static_cast<std::uint8_t>(p.code), 1});
    // Advancing the clock here puts a gap between link and stream start, which the timing test
    // uses to tell link-timed events from stream-timed ones.
    if (linkToStreamMs > 0)
        bench.Tick(linkToStreamMs);
    // The start request (0x31) yields only its acknowledgement; the first stream frame comes from
    // the next tick, even Tick(0).
    ASSERT_EQ(bench.Commands(bench.Send(0x31, {0x12, 0x34})), (std::vector<int>{0x55}));
}

// Keeps only outputs flagged as stream output, dropping answers, messages and hang-ups.
std::vector<SimOutput> StreamFramesOf(const std::vector<SimOutput>& outs) {
    std::vector<SimOutput> frames;
    for (const SimOutput& o : outs)
        if (o.stream)
            frames.push_back(o);
    return frames;
}

// Decodes frames as the program does, without emptying the values in between.
void Decode(TFrame& codec, const std::vector<SimOutput>& frames) {
    // Any frame the codec rejects fails the test at once.
    for (const SimOutput& f : frames)
        ASSERT_TRUE(codec.Parse(f.bytes.data(), static_cast<int>(f.bytes.size())));
}

// Builds the expected string for padded texts: the text followed by the given number of NUL
// characters.
QString WithNuls(const char* text, int nuls) {
    return QString::fromLatin1(text) + QString(nuls, QChar(0));
}

// Each case streams one parameter alone, so the first tick must yield exactly one frame whose
// record reads back with its format byte unchanged and the expected number or text.
TEST(SimStream, EveryFormatReadsBackThroughTheCodec) {
    SimParameter rawBytes = Param(0x10, 0x8E, Wave::Raw);
    rawBytes.raw = {{0x12, 0x34, 0x56, 0x78}};
    // Expected numbers pass through single precision: 12.7 reads back as 12.7f, and 1e300, beyond
    // the single range, reads back as infinity.
    const struct {
        const char* name;
        SimParameter param;
        std::optional<double> number; // AsDouble; NaN for NaN
        std::optional<QString> text;  // AsString
    } cases[] = {
        {"real", Param(1, 0x21, Wave::Constant, 10.0), 10.0, {}},
        {"integer format keeps the fraction", Raw(2, 0x81, {12.7}), double{12.7f}, {}},
        {"NaN", Raw(3, 0x11, {kNaN}), kNaN, {}},
        {"infinity", Raw(4, 0x55, {kInf}), kInf, {}},
        {"minus infinity", Raw(5, 0x21, {-kInf}), -kInf, {}},
        {"beyond a single", Raw(6, 0x21, {1e300}), kInf, {}},
        {"status code", Raw(7, 0x8F, {99}), 99.0, {}},
        {"unknown format 0x07", Param(8, 0x07, Wave::Constant, 2.5), 2.5, {}},
        {"unknown format 0xA0", Param(9, 0xA0, Wave::Constant, -1), -1.0, {}},
        {"raw bytes as sent", rawBytes, {}, QStringLiteral("78563412")},
        {"raw bytes of a number",
         Param(11, 0x8E, Wave::Constant, 0x78563412),
         {},
         QStringLiteral("78563412")},
        {"seconds", Param(12, 0x91, Wave::Constant, 3725), {}, QStringLiteral("1:02:05")},
        {"bits", Param(13, 0x93, Wave::Constant, 5), {}, QStringLiteral("8-10100000-1")},
        {"three characters", Text(14, 0x60, "ABC", true), {}, QStringLiteral("ABC")},
        {"short text", Text(15, 0x6F, "AB", true), {}, WithNuls("AB", 1)},
        {"text in one frame",
         Text(16, 0x6F, "ENGINE RUNNING", true),
         {},
         WithNuls("ENGINE RUNNING", 1)},
    };
    // 3725 seconds is 3600 + 120 + 5, hence "1:02:05". The raw bytes 12 34 56 78 read back in
    // reverse order, the same text the number 0x78563412 gives. Format 0x60 text comes back
    // unpadded, 0x6F text with one NUL.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.parameters = {c.param};
        DeviceBench bench(s);
        StartStream(bench, s);
        // Tick(0) moves no time but lets the device emit the first stream frame.
        const auto frames = StreamFramesOf(bench.Tick(0));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_TRUE(sim::IsGoodFrame(frames[0].bytes));
        TFrame codec;
        Decode(codec, frames);
        // A negative index means the code was not decoded at all.
        const int at = codec.PIDResults.IndexOf(c.param.code);
        ASSERT_GE(at, 0);
        EXPECT_EQ(codec.PIDResults.PIDS[static_cast<std::size_t>(at)].Formato, c.param.format);
        if (c.number) {
            const double got = codec.PIDResults.AsDouble(c.param.code);
            // NaN never equals itself, so NaN cases use isnan instead of EXPECT_EQ.
            if (std::isnan(*c.number))
                EXPECT_TRUE(std::isnan(got)) << got;
            else
                EXPECT_EQ(got, *c.number);
        }
        if (c.text) {
            EXPECT_EQ(codec.PIDResults.AsString(c.param.code), *c.text);
        }
    }
}

// One chunk a frame: a first chunk, continuations, then the first chunk again.
TEST(SimStream, LongTextGoesOneChunkAFrame) {
    sim::Scenario s;
    // A 10 ms interval with 10 ms ticks makes each tick after the first yield one frame.
    s.streamIntervalMs = 10;
    s.parameters = {Text(0x20, 0x6F, "0123456789ABCDEFGHIJ", false)};
    DeviceBench bench(s);
    StartStream(bench, s);
    std::vector<SimOutput> frames;
    for (int i = 0; i < 7; ++i) {
        const auto tick = StreamFramesOf(bench.Tick(i == 0 ? 0 : 10));
        ASSERT_EQ(tick.size(), 1u) << i;
        // The length byte counts the command, two leading payload bytes and one 7-byte record, so
        // 3 + 7 means each frame carries exactly one record.
        EXPECT_EQ(tick[0].bytes[0], 3 + 7) << "one record a frame";
        frames.push_back(tick[0]);
    }
    TFrame codec;
    // The first six frames carry the whole text padded to 23 characters, 20 plus three NULs.
    Decode(codec, {frames.begin(), frames.begin() + 6});
    EXPECT_EQ(codec.PIDResults.AsString(0x20), WithNuls("0123456789ABCDEFGHIJ", 3));
    // The seventh frame restarts the text with its first chunk, so the codec then holds only
    // "012".
    Decode(codec, {frames[6]});
    EXPECT_EQ(codec.PIDResults.AsString(0x20), QStringLiteral("012"));
}

// Each payload is two leading bytes, 7 bytes per record, then the scenario's trailing zero bytes,
// within 254 bytes. With no trailing bytes 2 + 36 * 7 = 254 fills a frame exactly; with 10
// trailing bytes (254 - 2 - 10) / 7 gives 34 records, so 6 of 40 go to a second frame.
TEST(SimStream, FramesHoldRecordsPerFrameAndTrailingBytes) {
    const struct {
        const char* name;
        int parameters;
        int recordsPerFrame, trailing;
        std::vector<int> records; // per frame of one round
        bool textFirst = false;   // parameter 1 a 0x6F text of three records
    } cases[] = {
        {"36 a frame", 40, 36, 0, {36, 4}},
        {"two a frame", 5, 2, 0, {2, 2, 1}},
        {"trailing bytes after the records", 3, 36, 6, {3}},
        {"trailing bytes take room", 40, 36, 10, {34, 6}},
        {"a text is never split", 3, 4, 0, {4, 1}, true},
        {"a text alone when the next does not fit", 2, 3, 0, {3, 1}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.recordsPerFrame = c.recordsPerFrame;
        s.streamTrailingBytes = c.trailing;
        // Parameter i streams the constant i, so each decoded value shows which record it came
        // from.
        for (int i = 1; i <= c.parameters; ++i)
            s.parameters.push_back(Param(static_cast<std::uint16_t>(i), 0x21, Wave::Constant, i));
        if (c.textFirst)
            s.parameters[0] = Text(1, 0x6F, "ABCDEFGHIJK", true);
        DeviceBench bench(s);
        StartStream(bench, s);
        const auto frames = StreamFramesOf(bench.Tick(0));
        std::vector<int> records;
        for (const SimOutput& f : frames) {
            ASSERT_TRUE(sim::IsGoodFrame(f.bytes));
            const Bytes p = PayloadOf(f);
            // Records are derived from the payload size; the next line checks that the size
            // divides exactly.
            records.push_back(static_cast<int>(p.size() - 2 - c.trailing) / 7);
            EXPECT_EQ(p.size(), 2u + 7u * records.back() + c.trailing);
            EXPECT_TRUE(std::all_of(p.end() - c.trailing, p.end(), [](auto b) { return b == 0; }));
        }
        EXPECT_EQ(records, c.records);
        TFrame codec;
        Decode(codec, frames);
        // Parameter 1 holds text in the text cases, so numeric checks start at 2.
        for (int i = c.textFirst ? 2 : 1; i <= c.parameters; ++i)
            EXPECT_EQ(codec.PIDResults.AsDouble(i), i);
        if (c.textFirst) {
            EXPECT_EQ(codec.PIDResults.AsString(1), WithNuls("ABCDEFGHIJK", 0));
        }
        // Fewer trailing bytes than a record's are no record.
        if (c.trailing < 7) {
            // Count follows parameters, not records: a text's three records add one.
            EXPECT_EQ(codec.PIDResults.Count(), c.parameters);
        }
    }
}

// Saturating, the next frame goes whenever less than one frame's bytes wait to be sent.
TEST(SimStream, SaturatingStreamKeepsUnderOneFrameWaiting) {
    // The backlog given to Tick is the count of bytes still waiting on the line. One parameter
    // makes 13-byte frames (4 + 2 + 7), and 36 make 258-byte frames (4 + 2 + 252).
    const struct {
        const char* name;
        int parameters;
        std::size_t backlog;
        std::vector<std::size_t> sizes;
    } cases[] = {
        {"line free: one frame", 1, 0, {13}},
        {"under one frame waits", 1, 12, {13}},
        {"one frame waits", 1, 13, {}},
        {"full frame, line free", 36, 0, {258}},
        {"full frame, almost sent", 36, 257, {258}},
        {"full frame waits", 36, 258, {}},
        {"the short frame fits under a full one", 40, 100, {258}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.saturate = true;
        for (int i = 1; i <= c.parameters; ++i)
            s.parameters.push_back(Param(static_cast<std::uint16_t>(i), 0x21, Wave::Counter));
        DeviceBench bench(s);
        StartStream(bench, s);
        std::vector<std::size_t> sizes;
        // A backlog equal to one frame's size sends nothing, while one byte less sends the frame.
        for (const SimOutput& f : StreamFramesOf(bench.Tick(0, c.backlog)))
            sizes.push_back(f.bytes.size());
        EXPECT_EQ(sizes, c.sizes);
        // With saturate set, FillsLine is true in every case, whatever the backlog.
        EXPECT_TRUE(bench.device.FillsLine());
    }
}

// A 100 ms interval with 100 ms ticks gives one frame a tick, so the 400 ms step and sine periods
// each span four frames.
TEST(SimStream, WavesStepOncePerFrameAndSpoiledFramesStillCount) {
    sim::Scenario s;
    s.streamIntervalMs = 100;
    SimParameter step = Param(2, 0x21, Wave::Step, 1);
    step.amplitude = 4;
    step.periodMs = 400;
    SimParameter sine = Param(3, 0x21, Wave::Sine, 10);
    sine.amplitude = 2;
    sine.periodMs = 400;
    s.parameters = {Param(1, 0x21, Wave::Counter), step, sine, Raw(4, 0x21, {7, kNaN})};
    // Together these faults spoil frames 2 to 5 as the kinds array lists.
    s.streamFaults = {{sim::StreamFault::Action::BadChecksum, 3, 8},
                      {sim::StreamFault::Action::Garbage, 4, 5},
                      {sim::StreamFault::Action::HalfFrame, 5, 0}};
    DeviceBench bench(s);
    StartStream(bench, s);
    using K = SimOutput::Kind;
    const K kinds[] = {K::Frame, K::Frame, K::BadFrame, K::Garbage, K::HalfFrame, K::BadFrame};
    // Step alternates between base 1 and base plus amplitude 5 every two frames, and sine runs 10,
    // 12, 10, 8 at quarter periods. Indexes 4 and 5 repeat indexes 0 and 1, so the spoiled frames
    // still advanced the waves.
    const double steps[] = {1, 1, 5, 5, 1, 1};
    const double sines[] = {10, 12, 10, 8, 10, 12};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const auto frames = StreamFramesOf(bench.Tick(i == 0 ? 0 : 100));
        ASSERT_EQ(frames.size(), 1u);
        EXPECT_EQ(frames[0].kind, kinds[i]);
        // counter is the frame index, spoiled frames included.
        EXPECT_EQ(frames[0].counter, i);
        if (kinds[i] == K::Garbage) {
            EXPECT_EQ(frames[0].bytes.size(), 5u);
        }
        // Spoiled frames are not decoded; only frames 0 and 1 reach the codec.
        if (kinds[i] != K::Frame)
            continue;
        TFrame codec;
        Decode(codec, frames);
        EXPECT_EQ(codec.PIDResults.AsDouble(1), i);
        EXPECT_EQ(codec.PIDResults.AsDouble(2), steps[i]);
        EXPECT_NEAR(codec.PIDResults.AsDouble(3), sines[i], 1e-5);
        // The raw values {7, NaN} alternate, so odd frames carry NaN.
        EXPECT_EQ(std::isnan(codec.PIDResults.AsDouble(4)), i % 2 == 1);
    }
}

TEST(SimStream, ParameterRefusedAndAnswerDelayedOnRequest) {
    sim::Scenario s;
    s.parameters = {Param(1, 0x21, Wave::Sine), Param(2, 0x21, Wave::Sine),
                    Param(3, 0x21, Wave::Sine)};
    // Parameter 2 is answered 0xF3 and left out of the stream list, as the final check shows.
    s.refusedParameters = {2};
    // This rule delays only the third 0x30 request, by 700 ms, as delays shows. The delay comes
    // back as delayMs on the output, and Send itself does not wait.
    s.faultRules = {{0x30, sim::FaultRule::Action::Delay, 2, 1, 700}};
    DeviceBench bench(s);
    bench.Send(0x11, {0x12, 0x34});
    bench.Send(0x12, {0x12, 0x34});
    const int expected[] = {0x30, 0xF3, 0x30};
    const int delays[] = {0, 0, 700};
    for (std::uint8_t code = 1; code <= 3; ++code) {
        const auto out = bench.Send(0x30, {0x12, 0x34, 0, code, 1});
        ASSERT_EQ(out.size(), 1u);
        EXPECT_EQ(CmdOf(out[0]), expected[code - 1]);
        EXPECT_EQ(out[0].delayMs, delays[code - 1]);
    }
    EXPECT_EQ(bench.device.State().streamParameters, (std::vector<std::uint16_t>{1, 3}));
}

// What the scanner does from the stream's start (0x31 at 0 ms, a second after the link), tick by
// tick of 50 ms.
TEST(SimStream, StopsLinkEndsAndMessagesTimedFromTheStream) {
    using Step = std::pair<int, std::vector<int>>; // ms, commands besides the stream's
    const struct {
        const char* name;
        void (*edit)(sim::Scenario&);
        int stopAtMs;           // 0x32 sent here; -1 none
        std::vector<Step> seen; // non-stream outputs at each time (hang-up as -3)
        int lastStreamMs;       // the last tick with stream frames
    } cases[] = {
        {"stop acknowledged", [](sim::Scenario&) {}, 200, {{200, {0x55}}}, 200},
        {"stop never acknowledged",
         [](sim::Scenario& s) { s.stopNeverAcked = true; },
         200,
         {},
         500},
        {"stop acknowledged late",
         [](sim::Scenario& s) { s.stopLagMs = 120; },
         200,
         {{350, {0x55}}},
         300},
        {"stray acknowledgement of 0x32",
         [](sim::Scenario& s) {
             // No stop is sent in this case, yet an acknowledgement of 0x32 arrives at 100 ms and
             // the stream runs on to 500.
             s.events = {{0x32, 100, {}, true, true}};
         },
         -1,
         {{100, {0x55}}},
         500},
        {"link lost mid-stream",
         [](sim::Scenario& s) {
             // Loss of the link at 250 ms ends the stream; its last frame is at 200.
             s.events = {{0x41, 250, {0x12, 0x34}, false, true}};
         },
         -1,
         {{250, {0x41}}},
         200},
        {"message from the stream, not the link",
         [](sim::Scenario& s) {
             s.messages = {{0x54, 300, 2, 0, 0, 0, 0, "", true}};
             // The message at 300 ms counts from the stream start. The event at 1100 ms counts
             // from the link, which StartStream put 1000 ms earlier, so it shows at 100 ms.
             s.events = {{0x50, 1100, {0x12, 0x34}, false, false}};
         },
         -1,
         {{100, {0x50}}, {300, {0x54}}},
         500},
        {"hang-up", [](sim::Scenario& s) { s.hangUpAfterStreamMs = 400; }, -1, {{400, {-3}}}, 500},
        {"pause",
         [](sim::Scenario& s) {
             // Frames come at 0 and 50, then a 250 ms pause from 100 ms holds the stream until it
             // resumes at 350.
             s.streamPauseAfterMs = 100;
             s.streamPauseMs = 250;
         },
         -1,
         {},
         500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.linkDelayMs = 0;
        s.streamIntervalMs = 50;
        s.parameters = {Param(1, 0x21, Wave::Counter)};
        c.edit(s);
        DeviceBench bench(s);
        // The stream starts 1000 ms after the link, so link-timed and stream-timed events differ
        // by 1000 ms.
        StartStream(bench, s, 1000);
        std::vector<Step> seen;
        std::vector<int> streamed;
        for (int ms = 0; ms <= 500; ms += 50) {
            // The tick runs before the stop request, so the frame due at the stop time is still
            // sent. With stopLagMs 120, the acknowledgement due at 320 ms shows at the 350 ms
            // tick.
            std::vector<SimOutput> out = bench.Tick(ms == 0 ? 0 : 50);
            if (ms == c.stopAtMs) {
                const auto answer = bench.Send(0x32, {0x12, 0x34});
                out.insert(out.end(), answer.begin(), answer.end());
            }
            std::vector<int> other;
            for (const SimOutput& o : out) {
                if (o.stream)
                    streamed.push_back(ms);
                else
                    other.push_back(o.kind == SimOutput::Kind::HangUp ? -3 : CmdOf(o));
            }
            if (!other.empty())
                seen.emplace_back(ms, other);
        }
        EXPECT_EQ(seen, c.seen);
        ASSERT_FALSE(streamed.empty());
        EXPECT_EQ(streamed.back(), c.lastStreamMs);
        if (s.streamPauseMs > 0) {
            EXPECT_EQ(streamed, (std::vector<int>{0, 50, 350, 400, 450, 500}));
        }
    }
}

// A saturating paced stream through the pseudo-terminal: every frame read is counted by the
// simulator and has its counter's send time.
TEST(SimStream, SaturatedLineCountsWhatItSent) {
    sim::Scenario s;
    // Unlike the DeviceBench tests, this one runs the simulator on a real pseudo-terminal with its
    // own clock.
    s.paced = true;
    s.saturate = true;
    s.linkDelayMs = 0;
    s.parameters = {Param(1, 0x21, Wave::Counter)};
    sim::ScannerSimulator scanner(s);
    ASSERT_TRUE(scanner.Start());
    simtest::PtyClient client(scanner.SlavePath());
    ASSERT_TRUE(client.Write(Frame(0x11, {0x12, 0x34})));
    // The select request is answered by a bare 4-byte frame with command 0x01.
    ASSERT_EQ(client.Read(4), Frame(0x01));
    ASSERT_TRUE(client.Write(Frame(0x12, {0x12, 0x34})));
    // This is a 5-byte acknowledgement plus a 6-byte link answer with two payload bytes; only the
    // total is checked.
    ASSERT_EQ(client.Read(5 + 6).size(), 11u); // acknowledgement, link answer
    ASSERT_TRUE(client.Write(Frame(0x30, {0x12, 0x34, 0, 1, 1})));
    ASSERT_EQ(client.Read(6), Frame(0x30, {0x12, 0x34}));
    ASSERT_TRUE(client.Write(Frame(0x31, {0x12, 0x34})));
    ASSERT_EQ(client.Read(5), sim::EncodeAck(0x31));

    constexpr int kFrames = 60;
    // Each one-record stream frame is 13 bytes, so 60 frames are read back to back. Counter values
    // 0 to 59 in order show none was dropped or repeated.
    const Bytes bytes = client.Read(13 * kFrames);
    ASSERT_EQ(bytes.size(), 13u * kFrames);
    TFrame codec;
    for (int i = 0; i < kFrames; ++i) {
        ASSERT_TRUE(codec.Parse(bytes.data() + 13 * i, 13));
        EXPECT_EQ(codec.cmd(), 0x35);
        EXPECT_EQ(codec.PIDResults.AsDouble(1), i);
    }
    // The simulator counts a frame once its write has returned, which may be just after the
    // reader here has it.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    // Polls for up to 15 s instead of sleeping a fixed time.
    while (scanner.StreamFramesSent() < std::uint64_t{kFrames} &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_GE(scanner.StreamFramesSent(), std::uint64_t{kFrames});
    const auto times = scanner.CounterSentTimes();
    ASSERT_GE(times.size(), std::size_t{kFrames});
    // The first send time must be set, not left at the clock's epoch.
    EXPECT_NE(times[0], std::chrono::steady_clock::time_point{});
    // Send times must not go backwards from one counter value to the next.
    for (int i = 1; i < kFrames; ++i)
        EXPECT_GE(times[i], times[i - 1]) << i;
}

} // namespace
