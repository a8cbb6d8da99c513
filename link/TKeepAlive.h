#pragma once

// The keep-alive clock of a link to a control unit: time since the last good frame, the
// time-out, the probes sent since, and whether the clock runs. Safe to use from the receiving
// thread and the main thread at once.

#include <chrono>
#include <functional>
#include <mutex>

enum class KeepAliveAction { Nothing, SendProbe, GiveUp };

class TKeepAlive {
public:
    using Clock = std::chrono::steady_clock;
    using ClockSource = std::function<Clock::time_point()>;

    static constexpr int kMaxProbes = 3;

    explicit TKeepAlive(ClockSource now = &Clock::now);

    // After every good frame: restarts the lapse and clears the probe count.
    void Reset();
    // After a probe: restarts the lapse, keeps the probe count.
    void Start();

    bool Enabled() const;
    // Enabling also resets.
    void SetEnabled(bool v);
    // Seconds since the last Reset or Start; 0 while disabled.
    double ElapsedSec() const;
    double Timeout() const;
    void SetTimeout(double seconds);
    int TimeoutCount() const;
    void SetTimeoutCount(int v);
    bool isTimedOut() const;

    // The watch a receiving thread runs once per loop turn. When a lapse has passed: SendProbe
    // (the count is raised and the lapse restarted; the caller writes the probe) while fewer
    // than kMaxProbes were sent, GiveUp after that.
    KeepAliveAction Check();

private:
    double ElapsedLocked() const;

    ClockSource now_;
    mutable std::mutex mutex_;
    Clock::time_point FTime;
    double FTimeout = 1.0;
    int FTimeoutCount = 0;
    bool FEnabled = false;
};

// The program's clock, used by the live, actuator and diagnosis readers.
extern TKeepAlive KeepAlive;
