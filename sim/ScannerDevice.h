#pragma once

// The scanner's side of the protocol, without any port: bytes from the program go in, the
// answers to send come out. Holds the scanner's files, the diagnosis state and the live stream.

#include "sim/FaultInjector.h"
#include "sim/FrameSplitter.h"
#include "sim/LiveStream.h"
#include "sim/Scenario.h"
#include "sim/SimOutput.h"
#include "sim/Transcript.h"

#include <chrono>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace sim {

struct SimTimeouts {
    int partialFrameMs = 500;  // a frame whose rest does not follow within this is dropped
    int rawWriteIdleMs = 3000; // file data after 0xB0 that stops this long is abandoned
    int programmeLoadMs = 100; // from the acknowledgement of 0xB3 to 0x00 or 0x5A
    // Bytes already sent reach the program before the line drops, as they would on a real cable;
    // a program that has stopped reading does not hold the hang-up back longer than this.
    int hangUpLingerMs = 250;
};

// What a test may want to know about the scanner's state.
struct DeviceState {
    bool linkActive = false;
    bool streaming = false;
    std::uint16_t modelCode = 0;
    std::string programme; // name of the diagnosis programme last run
    std::vector<std::uint16_t> streamParameters;
    std::vector<std::uint16_t> messageAnswers; // the codes of the program's 0x50 requests
    std::vector<Bytes> dataEntries;            // payloads of the program's 0x56 requests
    std::vector<std::pair<std::uint8_t, std::uint8_t>> infoAnswers; // (request, answer byte)
    std::vector<Bytes> adapterProgrammings; // payloads of the program's 0x61 requests
    int year = -1;
};

class ScannerDevice {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::size_t kMaxFileWrite = 16u << 20;
    static constexpr std::size_t kStreamBacklogLimit = 512;

    ScannerDevice(const Scenario& scenario, SimTimeouts timeouts, Transcript& transcript);

    std::vector<SimOutput> OnBytes(std::span<const std::uint8_t> bytes, Clock::time_point now);
    // Timed work: the live stream, scheduled messages and events, time-outs of partial input. The
    // stream skips a beat while more than kStreamBacklogLimit bytes wait to be sent; a saturating
    // stream sends frames until one frame's bytes or more wait.
    std::vector<SimOutput> OnTick(Clock::time_point now, std::size_t backlogBytes);
    // Due times, apart from a saturating stream's next frame: see FillsLine.
    std::optional<Clock::time_point> NextDue() const;
    // True while a saturating stream runs: it wants a tick whenever the output has room.
    bool FillsLine() const;

    FaultInjector& Faults() { return faults_; }
    std::optional<Bytes> File(std::uint16_t folder, const std::string& name) const;
    void PutFile(const SimFile& file);
    DeviceState State() const { return state_; }

    // The value 0xB2 reports for a file: 0 when absent, otherwise a content hash above 1.
    static std::uint64_t FileCrc(const Bytes& data);
    // The payloads of the 0x1E pages that list codes, pageSize codes a page (kept within 1 to
    // kMaxValidParamsPageSize); codes beyond kMaxValidParamPages pages are left out. None for
    // no codes.
    static std::vector<Bytes> ValidParamPages(const std::vector<std::uint16_t>& codes,
                                              int pageSize);

private:
    using Key = std::pair<std::uint16_t, std::string>;
    static Key KeyOf(std::uint16_t folder, const std::string& name);

    std::vector<SimOutput> OnFrame(const Bytes& frame, Clock::time_point now);
    std::vector<SimOutput> Answer(std::uint8_t cmd, std::span<const std::uint8_t> payload,
                                  Clock::time_point now);
    std::vector<SimOutput> FileRequest(std::uint8_t cmd, std::span<const std::uint8_t> payload);
    std::vector<SimOutput> LinkRequest(std::uint8_t cmd, std::span<const std::uint8_t> payload);
    void TakeRawData(Clock::time_point now, std::vector<SimOutput>& out);
    Bytes WithModel(std::span<const std::uint8_t> rest = {}) const;
    SimOutput MessageFrame(const SimMessage& m) const;
    // The reactions a request sets off, appended to its answers.
    void React(std::uint8_t cmd, std::span<const std::uint8_t> payload,
               std::vector<SimOutput>& answers);
    static SimOutput EventFrame(const SimEvent& e);
    // What a frame sent on the scanner's own initiative does to its link.
    void Announced(const SimOutput& sent);
    std::vector<SimOutput> FaultFrames() const;
    void ResetLink();
    // Plans the scenario's messages and events timed from the link (or from the stream) at `at`;
    // the caller sorts.
    void PlanMessagesAndEvents(Clock::time_point at, bool fromStream);
    // Plans what is timed from the link's first 0x31.
    void PlanFromStream(Clock::time_point now);
    void SortTimed();
    bool StreamRuns() const;
    bool Paused(Clock::time_point now) const;
    std::optional<Clock::time_point> PauseEnd() const;
    void StreamFrames(Clock::time_point now, std::size_t backlogBytes, std::vector<SimOutput>& out);

    // The scenario as given, and as the programme last run sees it (its system's overrides).
    Scenario base_;
    Scenario scenario_;
    SimTimeouts timeouts_;
    Transcript& transcript_;
    FaultInjector faults_;
    FrameSplitter splitter_;
    std::map<Key, Bytes> files_;
    DeviceState state_;

    Clock::time_point now_{};
    Clock::time_point lastInput_{};
    int busyLeft_ = 0;

    // file data expected after 0xB0
    std::optional<Key> rawTarget_;
    std::size_t rawExpected_ = 0;
    Bytes rawData_;

    LiveStream stream_{scenario_};
    Clock::time_point nextStream_{};
    std::optional<Clock::time_point> streamClock_; // the link's first 0x31
    std::optional<Clock::time_point> stopAt_;      // a late acknowledgement of 0x32
    bool pauseNoted_ = false;
    // Requests counted by each reaction.
    std::vector<int> reactionCounts_;
    // Messages and events planned at the link, in time order.
    std::vector<std::pair<Clock::time_point, SimOutput>> timed_;
};

} // namespace sim
