#include "sim/FaultInjector.h"

#include <gtest/gtest.h>

namespace {

using sim::Bytes;
using sim::FaultRule;
using sim::SimOutput;
using sim::TransferFault;
using Kind = SimOutput::Kind;

std::vector<SimOutput> Healthy() {
    return {SimOutput::Of(sim::EncodeAck(0xB1)), SimOutput::Of(sim::EncodeAck(0x40), 200)};
}

std::vector<Kind> Kinds(const std::vector<SimOutput>& outs) {
    std::vector<Kind> k;
    for (const auto& o : outs)
        k.push_back(o.kind);
    return k;
}

TEST(FaultInjector, RulesChangeTheAnswers) {
    const struct {
        const char* name;
        FaultRule rule;
        std::vector<Kind> kinds;
    } cases[] = {
        {"other request", {0x72, FaultRule::Action::Silence}, {Kind::Frame, Kind::Frame}},
        {"silence", {0x74, FaultRule::Action::Silence}, {}},
        {"garbage",
         {0x74, FaultRule::Action::Garbage, 0, 1, 3},
         {Kind::Garbage, Kind::Frame, Kind::Frame}},
        {"half frame", {0x74, FaultRule::Action::HalfFrame}, {Kind::HalfFrame}},
        {"bad checksum", {0x74, FaultRule::Action::BadChecksum}, {Kind::BadFrame, Kind::Frame}},
        {"hang-up", {0x74, FaultRule::Action::HangUp}, {Kind::HangUp}},
        {"any request", {-1, FaultRule::Action::Silence}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultInjector f;
        f.AddRule(c.rule);
        EXPECT_EQ(Kinds(f.Apply(0x74, Healthy())), c.kinds);
    }
}

TEST(FaultInjector, ShapesOfTheSpoiledFrames) {
    sim::FaultInjector f;
    f.AddRule({0x74, FaultRule::Action::HalfFrame});
    f.AddRule({0x74, FaultRule::Action::BadChecksum, 1});
    f.AddRule({0x74, FaultRule::Action::Delay, 2, 1, 300});
    f.AddRule({0x74, FaultRule::Action::Garbage, 3, 1, 4});

    const auto half = f.Apply(0x74, Healthy());
    EXPECT_EQ(half[0].bytes, (Bytes{0x02, 0x55}));
    const auto bad = f.Apply(0x74, Healthy());
    EXPECT_FALSE(sim::IsGoodFrame(bad[0].bytes));
    EXPECT_EQ(bad[0].bytes.size(), 5u);
    EXPECT_EQ(f.Apply(0x74, Healthy())[0].delayMs, 300);
    const auto garbage = f.Apply(0x74, Healthy());
    EXPECT_EQ(garbage[0].bytes.size(), 4u);
    EXPECT_EQ(std::count(garbage[0].bytes.begin(), garbage[0].bytes.end(), 0), 0);
}

TEST(FaultInjector, SkipAndTimesCountTheRequests) {
    // The third reset is the first one answered: two silent ones, then healthy for good.
    sim::FaultInjector f;
    f.AddRule({0x74, FaultRule::Action::Silence, 0, 2});
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 4; ++i)
        sizes.push_back(f.Apply(0x74, Healthy()).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 0, 2, 2}));

    sim::FaultInjector g;
    g.AddRule({0x74, FaultRule::Action::Silence, 1, -1});
    sizes.clear();
    for (int i = 0; i < 4; ++i)
        sizes.push_back(g.Apply(0x74, Healthy()).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 0, 0, 0}));
}

TEST(FaultInjector, TransferFaultsHitTheNamedFileAtTheChosenByte) {
    Bytes content(1000);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i);
    const auto answers = [&] {
        return std::vector<SimOutput>{SimOutput::Of(sim::EncodeAck(0xB1)),
                                      SimOutput{Kind::Raw, content, 0, "LOGFILE.LOG"}};
    };
    const struct {
        const char* name;
        TransferFault fault;
        std::vector<Kind> kinds;
        std::size_t rawSize;
        int changedAt;
    } cases[] = {
        {"stall",
         {"logfile.log", 400, TransferFault::Action::Stall},
         {Kind::Frame, Kind::Raw},
         400,
         -1},
        {"hang-up",
         {"LOGFILE.LOG", 10, TransferFault::Action::HangUp},
         {Kind::Frame, Kind::Raw, Kind::HangUp},
         10,
         -1},
        {"corrupt",
         {"LOGFILE.LOG", 999, TransferFault::Action::Corrupt},
         {Kind::Frame, Kind::Raw},
         1000,
         999},
        {"other file",
         {"DIAGFILE.LOG", 10, TransferFault::Action::Stall},
         {Kind::Frame, Kind::Raw},
         1000,
         -1},
        {"beyond the end",
         {"LOGFILE.LOG", 1000, TransferFault::Action::Stall},
         {Kind::Frame, Kind::Raw},
         1000,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultInjector f;
        f.AddTransferFault(c.fault);
        const auto out = f.Apply(0xB1, answers());
        ASSERT_EQ(Kinds(out), c.kinds);
        ASSERT_EQ(out[1].bytes.size(), c.rawSize);
        for (std::size_t i = 0; i < c.rawSize; ++i) {
            const auto expected =
                static_cast<int>(i) == c.changedAt ? content[i] ^ 0xFF : content[i];
            ASSERT_EQ(out[1].bytes[i], expected) << "byte " << i;
        }
        // A transfer fault is spent once used.
        EXPECT_EQ(f.Apply(0xB1, answers())[1].bytes, content);
    }
}

} // namespace
