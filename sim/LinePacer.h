#pragma once

// Paces output at a serial line's real rate. Bytes are due one after another at the line's byte
// time; a writer that wakes a little late keeps the schedule (so a long transfer holds the rate
// exactly), while a line that has been idle longer than the slack starts a fresh schedule.

#include <chrono>
#include <cstddef>

namespace sim {

class LinePacer {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr double kLineBytesPerSecond = 5760.0; // 57,600 baud, 10 bits a byte

    explicit LinePacer(double bytesPerSecond = kLineBytesPerSecond,
                       std::chrono::microseconds slack = std::chrono::milliseconds(20));

    // The earliest time the next byte may be written.
    Clock::time_point ReadyAt() const { return lineFreeAt_; }

    // How many bytes may be written at now (0 before ReadyAt, else up to maxChunk).
    std::size_t Allowance(Clock::time_point now, std::size_t maxChunk) const;

    // Records that n bytes were written at now.
    void Sent(std::size_t n, Clock::time_point now);

    // How long the line needs for n bytes.
    Clock::duration TimeFor(std::size_t n) const;

private:
    double bytesPerSecond_;
    Clock::duration slack_;
    Clock::time_point lineFreeAt_{};
};

} // namespace sim
