/*
 * Times the link's silence with an injectable clock, guarded by one mutex. FTime marks the last
 * restart, and the elapsed time reads 0 while the timer is disabled. Once the elapsed time passes
 * the timeout, Check asks for a probe and restarts the timer, up to kMaxProbes times. After that
 * it answers GiveUp until the count is lowered again.
 */
#include "link/TKeepAlive.h"

TKeepAlive KeepAlive;

TKeepAlive::TKeepAlive(ClockSource now) : now_(std::move(now)), FTime(now_()) {}

void TKeepAlive::Reset() {
    std::lock_guard lk(mutex_);
    FTime = now_();
    FTimeoutCount = 0;
}

void TKeepAlive::Start() {
    std::lock_guard lk(mutex_);
    FTime = now_();
}

bool TKeepAlive::Enabled() const {
    std::lock_guard lk(mutex_);
    return FEnabled;
}

void TKeepAlive::SetEnabled(bool v) {
    std::lock_guard lk(mutex_);
    FEnabled = v;
    if (v) {
        FTime = now_();
        FTimeoutCount = 0;
    }
}

// Must be called with mutex_ already held; the public wrappers take the lock, so this function
// must not lock again.
double TKeepAlive::ElapsedLocked() const {
    if (!FEnabled)
        return 0.0;
    return std::chrono::duration<double>(now_() - FTime).count();
}

double TKeepAlive::ElapsedSec() const {
    std::lock_guard lk(mutex_);
    return ElapsedLocked();
}

double TKeepAlive::Timeout() const {
    std::lock_guard lk(mutex_);
    return FTimeout;
}

void TKeepAlive::SetTimeout(double seconds) {
    std::lock_guard lk(mutex_);
    FTimeout = seconds;
}

int TKeepAlive::TimeoutCount() const {
    std::lock_guard lk(mutex_);
    return FTimeoutCount;
}

void TKeepAlive::SetTimeoutCount(int v) {
    std::lock_guard lk(mutex_);
    FTimeoutCount = v;
}

bool TKeepAlive::isTimedOut() const {
    std::lock_guard lk(mutex_);
    // A timeout of 0 or less never counts as timed out here, whereas Check probes as soon as any
    // time has elapsed.
    return FTimeout > 0 && ElapsedLocked() > FTimeout;
}

KeepAliveAction TKeepAlive::Check() {
    std::lock_guard lk(mutex_);
    if (ElapsedLocked() <= FTimeout)
        return KeepAliveAction::Nothing;
    if (FTimeoutCount >= kMaxProbes)
        return KeepAliveAction::GiveUp;
    ++FTimeoutCount;
    FTime = now_();
    return KeepAliveAction::SendProbe;
}
