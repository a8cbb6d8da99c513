#include "sim/LinePacer.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Clock = sim::LinePacer::Clock;

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Sends total bytes in chunks, each written late by the given amount after the pacer allows it.
Clock::duration Transfer(sim::LinePacer& pacer, Clock::time_point start, std::size_t total,
                         std::size_t chunk, Clock::duration lateBy) {
    Clock::time_point now = start;
    for (std::size_t sent = 0; sent < total; sent += chunk) {
        now = std::max(now, pacer.ReadyAt() + lateBy);
        EXPECT_GT(pacer.Allowance(now, chunk), 0u);
        pacer.Sent(chunk, now);
    }
    return pacer.ReadyAt() - start;
}

TEST(LinePacer, HoldsTheLineRateWhateverTheWakeUpDelay) {
    const struct {
        const char* name;
        std::size_t chunk;
        Clock::duration lateBy;
    } cases[] = {
        {"on time, 16-byte chunks", 16, 0ms},
        {"1 ms late each time", 16, 1ms},
        {"15 ms late each time", 64, 15ms},
        {"single bytes", 1, 0ms},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sim::LinePacer pacer;
        const Clock::time_point start = Clock::now();
        // 5,760 bytes take one second of line time.
        const Clock::duration took = Transfer(pacer, start, 5760, c.chunk, c.lateBy);
        EXPECT_NEAR(Seconds(took), 1.0, 0.001);
    }
}

TEST(LinePacer, AllowsNothingBeforeTheLineIsFree) {
    sim::LinePacer pacer(1000.0);
    const Clock::time_point t0 = Clock::now();
    EXPECT_EQ(pacer.Allowance(t0, 16), 16u);
    pacer.Sent(10, t0);
    EXPECT_NEAR(Seconds(pacer.ReadyAt() - t0), 0.010, 1e-6);
    EXPECT_EQ(pacer.Allowance(t0 + 9ms, 16), 0u);
    EXPECT_EQ(pacer.Allowance(t0 + 10ms, 16), 16u);
}

TEST(LinePacer, AnIdleLineStartsAFreshSchedule) {
    sim::LinePacer pacer(1000.0, 20ms);
    const Clock::time_point t0 = Clock::now();
    pacer.Sent(10, t0); // free at t0 + 10 ms
    // Idle for a second: the next bytes start when written, not 10 ms after t0.
    pacer.Sent(10, t0 + 1s);
    EXPECT_NEAR(Seconds(pacer.ReadyAt() - t0), 1.010, 1e-6);
    // Written early: they queue behind the bytes still on the line.
    pacer.Sent(10, t0 + 1s);
    EXPECT_NEAR(Seconds(pacer.ReadyAt() - t0), 1.020, 1e-6);
    EXPECT_NEAR(Seconds(sim::LinePacer().TimeFor(5760)), 1.0, 1e-9);
}

} // namespace
