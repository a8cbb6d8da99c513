/*
 * Checks how the simulator's fault injector rewrites the scripted answers to one request before
 * they go out. Each test adds frame rules or transfer faults to an injector, calls Apply with a
 * request command and a healthy answer list, and compares the kinds, bytes or delays that come
 * back. Rules count the matching requests they see, so repeated Apply calls on one injector step
 * through skip and times, and a rule or transfer fault that has fired its allowed times leaves
 * later answers alone.
 */
#include "sim/FaultInjector.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using sim::Bytes;
using sim::FaultRule;
using sim::SimOutput;
using sim::TransferFault;
using Kind = SimOutput::Kind;

// Two acknowledgements, the second 200 ms after the first, so a case can show both a fault on the
// first item and whether the rest still follows.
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
        {"replace", {0x74, FaultRule::Action::Replace, 0, 1, 0x3E}, {Kind::Frame}},
        {"any request", {-1, FaultRule::Action::Silence}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultInjector f;
        // A new injector per case keeps counts apart; the 0x72 rule leaves 0x74 untouched, while
        // command -1 matches any request.
        f.AddRule(c.rule);
        EXPECT_EQ(Kinds(f.Apply(0x74, Healthy())), c.kinds);
    }
}

TEST(FaultInjector, ShapesOfTheSpoiledFrames) {
    sim::FaultInjector f;
    // The third field skips that many matching requests, so these six rules fire one per call in
    // the order added: the first Apply gets the half frame, the sixth the given payload.
    f.AddRule({0x74, FaultRule::Action::HalfFrame});
    f.AddRule({0x74, FaultRule::Action::BadChecksum, 1});
    f.AddRule({0x74, FaultRule::Action::Delay, 2, 1, 300});
    f.AddRule({0x74, FaultRule::Action::Garbage, 3, 1, 4});
    f.AddRule({0x74, FaultRule::Action::Replace, 4, 1, 0x3E});
    FaultRule own{0x74, FaultRule::Action::Replace, 5, 1, 0x35};
    own.payload = {0x12, 0x34, 0x56};
    f.AddRule(own);

    const auto half = f.Apply(0x74, Healthy());
    // Only the leading bytes of the acknowledgement survive, ending at its command byte 0x55.
    EXPECT_EQ(half[0].bytes, (Bytes{0x02, 0x55}));
    const auto bad = f.Apply(0x74, Healthy());
    EXPECT_FALSE(sim::IsGoodFrame(bad[0].bytes));
    EXPECT_EQ(bad[0].bytes.size(), 5u);
    EXPECT_EQ(f.Apply(0x74, Healthy())[0].delayMs, 300);
    const auto garbage = f.Apply(0x74, Healthy());
    EXPECT_EQ(garbage[0].bytes.size(), 4u);
    // The garbage is as long as the rule's last field asks, four bytes here, and holds no zero
    // byte.
    EXPECT_EQ(std::count(garbage[0].bytes.begin(), garbage[0].bytes.end(), 0), 0);
    // An unrelated frame with two zero bytes where the model would be, or the payload given.
    const auto replaced = f.Apply(0x74, Healthy());
    ASSERT_EQ(replaced.size(), 1u);
    EXPECT_EQ(replaced[0].bytes, *sim::EncodeFrame(0x3E, Bytes{0, 0}));
    EXPECT_EQ(f.Apply(0x74, Healthy())[0].bytes, *sim::EncodeFrame(0x35, Bytes{0x12, 0x34, 0x56}));
}

// Each item as a letter and, for frames, the command: "F40" a frame, "B40" a wrong checksum, "H"
// half a frame, "G" garbage, "X" the hang-up; then "@" and its delay.
std::string Shape(const std::vector<SimOutput>& outs) {
    // Indexed by Kind's numeric value, so this table must follow the enum's order; 'R' marks raw
    // data.
    static const char kLetter[] = {'F', 'B', 'H', 'R', 'G', 'X'};
    static const char kDigit[] = "0123456789ABCDEF";
    std::string s;
    for (const auto& o : outs) {
        s += kLetter[static_cast<int>(o.kind)];
        if (o.kind == Kind::Frame || o.kind == Kind::BadFrame)
            s += {kDigit[o.bytes.at(1) >> 4], kDigit[o.bytes.at(1) & 15]};
        s += "@" + std::to_string(o.delayMs) + " ";
    }
    return s;
}

TEST(FaultInjector, RuleWithAnAnswerIndexHitsThatItemOnly) {
    // Acknowledgement, link answer 200 ms later, then a page at once: the answer to 0x12.
    const auto answers = [] {
        return std::vector<SimOutput>{SimOutput::Of(sim::EncodeAck(0x12)),
                                      SimOutput::Of(*sim::EncodeFrame(0x40, Bytes{0, 0}), 200),
                                      SimOutput::Of(*sim::EncodeFrame(0x1E, Bytes{1, 1, 0, 12}))};
    };
    using A = FaultRule::Action;
    // A dropped item hands its delay to the next: removing the 200 ms link answer leaves the page
    // at 200 ms, while removing the first item, at 0 ms, changes no time. kLast picks the last
    // item; an index past the end, 3 here, changes nothing.
    constexpr int kLast = FaultRule::kLast;
    const struct {
        const char* name;
        A action;
        int answer;
        const char* shape;
    } cases[] = {
        {"drop the link answer, the page keeps its time", A::Silence, 1, "F55@0 F1E@200 "},
        {"drop the last", A::Silence, kLast, "F55@0 F40@200 "},
        {"drop the first", A::Silence, 0, "F40@200 F1E@0 "},
        {"garbage before one", A::Garbage, 1, "F55@0 G@200 F40@0 F1E@0 "},
        {"half of one, the rest follows", A::HalfFrame, 1, "F55@0 H@200 F1E@0 "},
        {"wrong checksum in the last", A::BadChecksum, kLast, "F55@0 F40@200 B1E@0 "},
        {"hang-up instead of one", A::HangUp, 1, "F55@0 X@200 "},
        {"one delayed", A::Delay, 2, "F55@0 F40@200 F1E@300 "},
        {"one replaced", A::Replace, 1, "F55@0 F35@200 F1E@0 "},
        {"no such item", A::Silence, 3, "F55@0 F40@200 F1E@0 "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::FaultInjector f;
        // The last field is the replacement command for Replace and otherwise 300, the new delay
        // in the Delay case; answer then picks the one item the rule acts on.
        FaultRule rule{0x12, c.action, 0, 1, c.action == A::Replace ? 0x35 : 300};
        rule.answer = c.answer;
        f.AddRule(rule);
        EXPECT_EQ(Shape(f.Apply(0x12, answers())), c.shape);
        // With times 1 the rule is used up, so the same request's next answers come back
        // unchanged.
        EXPECT_EQ(Shape(f.Apply(0x12, answers())), "F55@0 F40@200 F1E@0 "); // spent
    }
}

TEST(FaultInjector, SkipAndTimesCountTheRequests) {
    // The third reset is the first one answered: two silent ones, then healthy for good.
    sim::FaultInjector f;
    // Skip 0 and times 2 silence the first two resets; sizes 0, 0, 2, 2 show the third and later
    // ones get both items.
    f.AddRule({0x74, FaultRule::Action::Silence, 0, 2});
    std::vector<std::size_t> sizes;
    for (int i = 0; i < 4; ++i)
        sizes.push_back(f.Apply(0x74, Healthy()).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{0, 0, 2, 2}));

    sim::FaultInjector g;
    // Times -1 never runs out: after the one skipped request every later one is silenced.
    g.AddRule({0x74, FaultRule::Action::Silence, 1, -1});
    sizes.clear();
    for (int i = 0; i < 4; ++i)
        sizes.push_back(g.Apply(0x74, Healthy()).size());
    EXPECT_EQ(sizes, (std::vector<std::size_t>{2, 0, 0, 0}));
}

TEST(FaultInjector, TransferFaultsHitTheNamedFileAtTheChosenByte) {
    // Each byte holds its index modulo 256, so any cut or flipped byte shows in the comparison.
    Bytes content(1000);
    for (std::size_t i = 0; i < content.size(); ++i)
        content[i] = static_cast<std::uint8_t>(i);
    const auto answers = [&] {
        // Transfer faults match this file name without regard to case: the rule's "logfile.log"
        // still hits it.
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
    // The fault's offset is where it strikes: a stall at 400 keeps bytes 0 to 399, a hang-up at 10
    // keeps ten bytes and appends a HangUp item, and offset 1000, past the last byte, leaves the
    // file whole.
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
