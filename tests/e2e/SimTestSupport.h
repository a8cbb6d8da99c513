/*
 * Helpers for the simulator tests. Frame, FileArgs, PayloadOf and CmdOf build and take apart
 * frames, and DeviceBench drives a ScannerDevice with no port or thread. DeviceBench keeps its own
 * clock in now: Send and Feed hand bytes over at the current time, and only Tick moves the clock
 * before asking the device for timed output.
 */
#pragma once

// Small helpers shared by the simulator's tests.

#include "sim/ScannerDevice.h"

#include <chrono>
#include <vector>

namespace simtest {

using sim::Bytes;

// Dereferences EncodeFrame's optional, so callers must keep payloads to 254 bytes or less.
inline Bytes Frame(std::uint8_t cmd, const Bytes& payload = {}) {
    return *sim::EncodeFrame(cmd, payload);
}

// Name and zero byte after a folder, as the file requests carry them.
inline Bytes FileArgs(std::uint16_t folder, const std::string& name) {
    Bytes p;
    p.reserve(name.size() + 3);
    // The folder goes low byte first.
    p.push_back(static_cast<std::uint8_t>(folder));
    p.push_back(static_cast<std::uint8_t>(folder >> 8));
    for (char c : name)
        p.push_back(static_cast<std::uint8_t>(c));
    p.push_back(0);
    return p;
}

inline Bytes PayloadOf(const sim::SimOutput& o) {
    // Drops the length and command bytes in front and the two tail bytes at the end; output under
    // four bytes has no payload.
    return o.bytes.size() >= 4 ? Bytes(o.bytes.begin() + 2, o.bytes.end() - 2) : Bytes{};
}

inline int CmdOf(const sim::SimOutput& o) {
    // -1 marks output too short to hold a command byte.
    return o.bytes.size() >= 2 ? o.bytes[1] : -1;
}

// A device with a clock of its own, driven by hand.
struct DeviceBench {
    // transcript is declared before device, so it is constructed first and already exists when
    // device receives it.
    explicit DeviceBench(const sim::Scenario& s = {}, sim::SimTimeouts t = {})
        : device(s, t, transcript) {}

    std::vector<sim::SimOutput> Send(std::uint8_t cmd, const Bytes& payload = {}) {
        return device.OnBytes(Frame(cmd, payload), now);
    }
    std::vector<sim::SimOutput> Feed(const Bytes& bytes) { return device.OnBytes(bytes, now); }
    std::vector<sim::SimOutput> Tick(int ms, std::size_t backlog = 0) {
        now += std::chrono::milliseconds(ms);
        return device.OnTick(now, backlog);
    }
    std::vector<int> Commands(const std::vector<sim::SimOutput>& outs) const {
        std::vector<int> c;
        for (const auto& o : outs)
            c.push_back(o.kind == sim::SimOutput::Kind::Raw ? -2 : CmdOf(o));
        return c;
    }

    sim::Transcript transcript;
    sim::ScannerDevice device;
    sim::ScannerDevice::Clock::time_point now = sim::ScannerDevice::Clock::now();
};

} // namespace simtest
