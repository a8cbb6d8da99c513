#pragma once

// The frames of the live stream: each parameter's value by its wave, encoded as the program's
// codec reads it back, packed into 0x35 frames, and every N-th frame spoiled as the scenario says.

#include "sim/Scenario.h"
#include "sim/SimOutput.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <vector>

namespace sim {

class LiveStream {
public:
    using Clock = std::chrono::steady_clock;
    using Value = std::array<std::uint8_t, 4>;

    // Keeps a reference to scenario, which must outlive it.
    explicit LiveStream(const Scenario& scenario);

    // A new 0x31: waves restart their time and the next frame starts the list of codes.
    void Start(Clock::time_point now);
    // True when the next frame starts the list of codes again.
    bool AtListStart() const { return cursor_ == 0; }
    // The size of the next frame for codes, before any fault.
    std::size_t NextFrameSize(const std::vector<std::uint16_t>& codes) const;
    // The next 0x35 frame: the codes from where the last frame ended, as many as fit, never
    // past the end of the list.
    SimOutput NextFrame(const std::vector<std::uint16_t>& codes, std::uint16_t model,
                        Clock::time_point now);

    // The 4 value bytes of a number under format, as they go on the wire.
    static Value NumberBytes(std::uint8_t format, double value);
    // The records a text takes under format 0x6F (a first chunk, then continuations) or 0x60.
    static std::vector<Value> TextRecords(std::uint8_t format, const std::string& text);

private:
    struct Span {
        std::size_t end = 0;
        std::size_t records = 0;
    };
    int Trailing() const;
    int Room() const;
    const SimParameter* Find(std::uint16_t code, std::size_t* index = nullptr) const;
    std::size_t RecordsOf(const SimParameter& p) const;
    Span NextSpan(const std::vector<std::uint16_t>& codes) const;
    double NumberAt(const SimParameter& p, std::uint64_t n, Clock::time_point now) const;
    void Spoil(SimOutput& frame) const;

    const Scenario& scenario_;
    Clock::time_point start_{};
    std::size_t cursor_ = 0;
    std::uint64_t framesBuilt_ = 0;
    std::vector<std::uint64_t> sent_; // per scenario parameter: frames that carried it
};

} // namespace sim
