#pragma once

// A simulated scanner on a pseudo-terminal, served by its own I/O thread. Start it, open
// SlavePath() with the program's serial channel, and read the transcript afterwards.
//
//   sim::ScannerSimulator scanner(sim::Scenario{});
//   scanner.Start();
//   serial.Open(scanner.SlavePath());

#include "sim/LinePacer.h"
#include "sim/PtyPort.h"
#include "sim/ScannerDevice.h"
#include "sim/Transcript.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace sim {

class ScannerSimulator {
public:
    explicit ScannerSimulator(Scenario scenario, SimTimeouts timeouts = {});
    ~ScannerSimulator();
    ScannerSimulator(const ScannerSimulator&) = delete;
    ScannerSimulator& operator=(const ScannerSimulator&) = delete;

    bool Start(std::string* error = nullptr);
    void Stop();

    std::string SlavePath() const { return pty_.SlavePath(); }
    Transcript& transcript() { return transcript_; }
    const Transcript& transcript() const { return transcript_; }

    // Faults added while running apply from the next request on.
    void AddFaultRule(const FaultRule& rule);
    void AddTransferFault(const TransferFault& fault);

    // Sends bytes on the simulator's own initiative (after anything already queued).
    void SendFrame(std::uint8_t command, const Bytes& payload);
    void SendGarbage(const Bytes& bytes);
    // Ends the line as an unplugged scanner would.
    void HangUp();
    bool HungUp() const { return hungUp_; }

    std::optional<Bytes> File(std::uint16_t folder, const std::string& name) const;
    void PutFile(const SimFile& file);
    DeviceState State() const;
    std::size_t BytesSent() const { return bytesSent_; }
    // Intact 0x35 frames written to the line in full.
    std::uint64_t StreamFramesSent() const { return streamFramesSent_; }
    // When the intact frame that carried each Counter value was written to the line in full,
    // indexed by the value (the first such frame); time_point{} for a value that never went out
    // whole.
    std::vector<std::chrono::steady_clock::time_point> CounterSentTimes() const;

private:
    struct Pending {
        SimOutput out;
        std::size_t written = 0;
        std::optional<ScannerDevice::Clock::time_point> due;
        bool logged = false;
    };
    using Clock = ScannerDevice::Clock;

    void Run();
    void Enqueue(std::vector<SimOutput> outs, Clock::time_point now);
    // Writes what is due; returns true when the port cannot take more bytes now.
    bool Flush(Clock::time_point now);
    void Logged(const Pending& p);
    void Written(const Pending& p, Clock::time_point now);
    void DoHangUp();
    void Wake();
    std::size_t Backlog() const;

    Transcript transcript_;
    const bool paced_;
    const std::chrono::milliseconds hangUpLinger_;
    mutable std::mutex mu_;
    ScannerDevice device_;
    LinePacer pacer_;
    PtyPort pty_;
    std::deque<Pending> queue_;
    Clock::time_point lastWrite_{};
    std::thread thread_;
    int wakeFd_ = -1;
    std::atomic<bool> stop_{false};
    std::atomic<bool> hungUp_{false};
    std::atomic<std::size_t> bytesSent_{0};
    std::atomic<std::uint64_t> streamFramesSent_{0};
    std::vector<Clock::time_point> counterSentTimes_; // guarded by mu_
};

} // namespace sim
