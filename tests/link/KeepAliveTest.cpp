// The keep-alive clock over a clock the test moves.
#include "link/TKeepAlive.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = TKeepAlive::Clock;

// Stands in for the steady clock. source() captures this, so the FakeClock must outlive every
// TKeepAlive built from it, and assigning now moves every later reading.
class FakeClock {
public:
    Clock::time_point now = Clock::time_point{} + 1000s;
    TKeepAlive::ClockSource source() {
        return [this] { return now; };
    }
};

struct Step {
    double atSec;
    KeepAliveAction action;
};

struct WatchCase {
    const char* name;
    double timeout;
    std::vector<double> goodFramesAt; // seconds after enabling
    std::vector<Step> expected;       // every action other than Nothing, in order
    double until;
};

class KeepAliveWatch : public ::testing::TestWithParam<WatchCase> {};

// Runs the receiving thread's watch every 10 ms from the moment the clock is enabled.
TEST_P(KeepAliveWatch, ProbesThenGivesUp) {
    const WatchCase& c = GetParam();
    FakeClock clock;
    TKeepAlive ka(clock.source());
    ka.SetTimeout(c.timeout);
    ka.SetEnabled(true);
    std::vector<Step> seen;
    std::size_t nextFrame = 0;
    // One tick per 10 ms. A good frame is taken at the first tick at or after its time; the 1e-9
    // slack is there because tick * 0.01 is not exact in floating point. Reset runs before Check,
    // as it would when a frame arrives.
    for (int tick = 0; tick * 0.01 <= c.until; ++tick) {
        const double t = tick * 0.01;
        clock.now = Clock::time_point{} + 1000s + std::chrono::milliseconds(tick * 10);
        if (nextFrame < c.goodFramesAt.size() && t >= c.goodFramesAt[nextFrame] - 1e-9) {
            ka.Reset();
            ++nextFrame;
        }
        const KeepAliveAction a = ka.Check();
        if (a != KeepAliveAction::Nothing)
            seen.push_back({t, a});
        // After GiveUp nothing more is recorded, so each expected list ends with it.
        if (a == KeepAliveAction::GiveUp)
            break;
    }
    ASSERT_EQ(seen.size(), c.expected.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].action, c.expected[i].action) << "step " << i;
        // A tolerance of 0.05 s covers where the 10 ms ticks fall against each lapse.
        EXPECT_NEAR(seen[i].atSec, c.expected[i].atSec, 0.05) << "step " << i;
    }
}

constexpr auto P = KeepAliveAction::SendProbe;
constexpr auto G = KeepAliveAction::GiveUp;

INSTANTIATE_TEST_SUITE_P(
    Cases, KeepAliveWatch,
    ::testing::Values(
        WatchCase{"silence", 1.0, {}, {{1, P}, {2, P}, {3, P}, {4, G}}, 10},
        WatchCase{"good_frame_between_probes",
                  1.0,
                  {2.5},
                  {{1, P}, {2, P}, {3.5, P}, {4.5, P}, {5.5, P}, {6.5, G}},
                  10},
        WatchCase{"steady_frames", 1.0, {0.5, 1.4, 2.3, 3.2, 4.1, 5.0}, {{6, P}}, 6.5},
        WatchCase{"automatic_search_timeout", 10.0, {}, {{10, P}, {20, P}, {30, P}, {40, G}}, 50}),
    [](const auto& tp) { return std::string(tp.param.name); });

TEST(KeepAlive, DisabledClockNeverElapses) {
    FakeClock clock;
    TKeepAlive ka(clock.source());
    // A new clock starts disabled with a 1 s timeout, and while disabled it reports no elapsed
    // time even an hour later.
    EXPECT_FALSE(ka.Enabled());
    EXPECT_DOUBLE_EQ(ka.Timeout(), 1.0);
    clock.now += 3600s;
    EXPECT_DOUBLE_EQ(ka.ElapsedSec(), 0.0);
    EXPECT_FALSE(ka.isTimedOut());
    EXPECT_EQ(ka.Check(), KeepAliveAction::Nothing);
}

TEST(KeepAlive, EnablingRestartsTheLapseAndClearsTheCount) {
    FakeClock clock;
    TKeepAlive ka(clock.source());
    // SetEnabled(true) discards both the count set before it and the 30 s that passed before it;
    // 1.5 s later the 1 s timeout has passed.
    ka.SetTimeoutCount(2);
    clock.now += 30s;
    ka.SetEnabled(true);
    EXPECT_DOUBLE_EQ(ka.ElapsedSec(), 0.0);
    EXPECT_EQ(ka.TimeoutCount(), 0);
    clock.now += 1500ms;
    EXPECT_DOUBLE_EQ(ka.ElapsedSec(), 1.5);
    EXPECT_TRUE(ka.isTimedOut());
}

TEST(KeepAlive, StartKeepsTheCountResetClearsIt) {
    FakeClock clock;
    TKeepAlive ka(clock.source());
    ka.SetEnabled(true);
    ka.SetTimeoutCount(2);
    clock.now += 5s;
    // Start restarts the lapse but keeps the count, while Reset restarts both; a probe cycle can
    // therefore go on counting until a good frame ends it.
    ka.Start();
    EXPECT_EQ(ka.TimeoutCount(), 2);
    EXPECT_DOUBLE_EQ(ka.ElapsedSec(), 0.0);
    clock.now += 5s;
    ka.Reset();
    EXPECT_EQ(ka.TimeoutCount(), 0);
    EXPECT_DOUBLE_EQ(ka.ElapsedSec(), 0.0);
}

TEST(KeepAlive, ZeroTimeoutIsNeverTimedOut) {
    FakeClock clock;
    TKeepAlive ka(clock.source());
    ka.SetEnabled(true);
    // A zero timeout turns the check off rather than making every moment a timeout.
    ka.SetTimeout(0);
    clock.now += 10s;
    EXPECT_FALSE(ka.isTimedOut());
}

} // namespace
