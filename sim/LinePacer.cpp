#include "sim/LinePacer.h"

namespace sim {

LinePacer::LinePacer(double bytesPerSecond, std::chrono::microseconds slack)
    : bytesPerSecond_(bytesPerSecond), slack_(slack) {}

std::size_t LinePacer::Allowance(Clock::time_point now, std::size_t maxChunk) const {
    return now >= lineFreeAt_ ? maxChunk : 0;
}

void LinePacer::Sent(std::size_t n, Clock::time_point now) {
    Clock::time_point start = lineFreeAt_;
    if (now > lineFreeAt_ + slack_)
        start = now; // the line was idle
    else if (now < lineFreeAt_)
        start = lineFreeAt_; // written early: the bytes queue behind what is on the line
    lineFreeAt_ = start + TimeFor(n);
}

LinePacer::Clock::duration LinePacer::TimeFor(std::size_t n) const {
    return std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(static_cast<double>(n) / bytesPerSecond_));
}

} // namespace sim
