#pragma once

// A time-stamped record of everything that crossed the line, in both directions, plus the
// simulator's own events (hang-up, injected faults). Safe to read from any thread while the
// simulator runs.

#include "sim/SimFrame.h"

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace sim {

struct TranscriptEntry {
    enum class Direction { In, Out, Event };
    enum class Kind {
        Frame,     // a good frame
        BadFrame,  // in: a frame with a wrong checksum; out: a frame sent corrupted on purpose
        StrayByte, // in: a zero length byte
        HalfFrame, // in: a frame cut short; out: half a frame sent on purpose
        RawData,   // file content, either way (bytes holds at most the first kRawKept bytes)
        Garbage,   // out: bytes sent on purpose that are no frame
        Event,     // a note of the simulator's own
    };
    static constexpr std::size_t kRawKept = 64;

    double ms = 0; // since the simulator started
    Direction direction = Direction::Event;
    Kind kind = Kind::Event;
    Bytes bytes;
    std::size_t size = 0; // full size, also for raw data of which only a part is kept
    std::string note;

    // Command byte of a frame entry (byte 1), or -1.
    int Command() const;
    // True for an acknowledgement frame naming command.
    bool IsAckOf(std::uint8_t command) const;
};

class Transcript {
public:
    using Clock = std::chrono::steady_clock;
    using Predicate = std::function<bool(const TranscriptEntry&)>;

    explicit Transcript(std::size_t maxEntries = 200000);

    void Add(TranscriptEntry::Direction dir, TranscriptEntry::Kind kind,
             std::span<const std::uint8_t> bytes, std::string note = {});
    void AddEvent(std::string note);

    std::vector<TranscriptEntry> Entries() const;
    std::size_t Count() const;

    // Waits until an entry at index from or later satisfies pred; returns its index, or -1 on
    // time-out.
    long WaitFor(const Predicate& pred, std::chrono::milliseconds timeout,
                 std::size_t from = 0) const;

    // Every entry added from now on is also handed to sink as one formatted line.
    void SetSink(std::function<void(const std::string&)> sink);

    // "   123.456 < 02 55 11 FF 98" style line.
    static std::string Format(const TranscriptEntry& e);

private:
    const Clock::time_point start_ = Clock::now();
    const std::size_t maxEntries_;
    mutable std::mutex mu_;
    mutable std::condition_variable cv_;
    std::deque<TranscriptEntry> entries_;
    std::size_t dropped_ = 0; // entries removed from the front to keep the cap
    std::function<void(const std::string&)> sink_;
};

} // namespace sim
