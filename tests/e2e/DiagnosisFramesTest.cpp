// The program's frame codec reading what the simulated scanner sends in a diagnosis session: the
// valid-parameter pages after the link and the scanner's messages. The simulator encodes these on
// its own, so a layout mistake on either side shows here.

#include "SimTestSupport.h"
#include "link/TFrame.h"
#include "sim/Scenario.h"

#include <gtest/gtest.h>

namespace {

using simtest::CmdOf;
using simtest::DeviceBench;

// Hands one simulator output's bytes to the codec; true when the codec accepts them as a frame.
bool Parse(TFrame& frame, const sim::SimOutput& o) {
    return frame.Parse(o.bytes.data(), static_cast<int>(o.bytes.size()));
}

TEST(DiagnosisFrames, CodecTakesTheWholeValidParameterList) {
    std::vector<std::uint16_t> many;
    for (std::uint16_t i = 0; i < 300; ++i)
        many.push_back(static_cast<std::uint16_t>(0xF000 + i));
    const struct {
        const char* name;
        std::vector<std::uint16_t> codes;
        int pageSize;
    } cases[] = {
        {"the demo list in its pages", sim::DemoScenario().validParams, 8},
        {"one code a page", {0x000C, 0x000D, 0x0042}, 1},
        {"one page", {0x000C, 0x000D, 0x0042}, 16},
        {"full pages", many, sim::kMaxValidParamsPageSize},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::Scenario s;
        s.validParams = c.codes;
        s.validParamsPageSize = c.pageSize;
        DeviceBench bench(s);
        // Each case gets a fresh bench; the pages come in the output of the second request, sent
        // with the same payload as the first.
        bench.Send(0x11, {0x12, 0x34});
        const auto out = bench.Send(0x12, {0x12, 0x34});
        TFrame frame;
        frame.SetValidaFrame(true);
        std::size_t pages = 0;
        for (const auto& o : out) {
            // Only frames of command 0x1E are pages; anything else in the output is skipped.
            if (CmdOf(o) != 0x1E)
                continue;
            // The list must not be marked complete before its last page has been parsed.
            EXPECT_FALSE(frame.FlagParametroValido) << "complete before page " << pages + 1;
            ASSERT_TRUE(Parse(frame, o));
            ++pages;
        }
        EXPECT_GT(pages, 0u);
        EXPECT_TRUE(frame.FlagParametroValido);
        std::vector<std::uint16_t> read;
        // The codec's list ends at its first negative entry; the codes before it must match the
        // scenario's, in order.
        for (const std::int32_t code : frame.ParametrosValidos) {
            if (code < 0)
                break;
            read.push_back(static_cast<std::uint16_t>(code));
        }
        EXPECT_EQ(read, c.codes);
    }
}

TEST(DiagnosisFrames, CodecReadsTheDemoMessages) {
    const sim::Scenario demo = sim::DemoScenario();
    DeviceBench bench(demo);
    bench.Send(0x11, {0x12, 0x34});
    bench.Send(0x12, {0x12, 0x34});
    std::vector<sim::SimOutput> sent;
    // Advances simulated time in 100 ms ticks for 30 s, keeping everything sent, so each timed
    // message has come out by the end.
    for (int ms = 0; ms < 30000; ms += 100) {
        for (auto& o : bench.Tick(100))
            sent.push_back(std::move(o));
    }
    // One frame per demo message, in the scenario's order, which the index pairing below relies
    // on.
    ASSERT_EQ(sent.size(), demo.messages.size());
    TFrame frame;
    frame.SetValidaFrame(true);
    for (std::size_t i = 0; i < sent.size(); ++i) {
        const sim::SimMessage& m = demo.messages[i];
        SCOPED_TRACE(m.message);
        ASSERT_TRUE(Parse(frame, sent[i]));
        EXPECT_EQ(frame.cmd(), m.command);
        EXPECT_EQ(frame.DiagMsg(), m.message);
        // Button codes are compared only for messages of command 0x52.
        if (m.command == 0x52) {
            EXPECT_EQ(frame.DiagBtn1(), m.button1);
            EXPECT_EQ(frame.DiagBtn2(), m.button2);
        }
    }
}

} // namespace
