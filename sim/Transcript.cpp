/*
 * Keeps a bounded, time-stamped log of line traffic and events behind one mutex. Add is the only
 * writer. When the cap is reached it drops the oldest entry and counts it in dropped_. Indexes
 * therefore count from the first entry ever added, which keeps the results of Count and WaitFor
 * comparable across drops. Each Add wakes WaitFor callers through the condition variable and, when
 * a sink is set, passes it the entry formatted as one line.
 */
#include "sim/Transcript.h"

#include <algorithm>
#include <cstdio>

namespace sim {

int TranscriptEntry::Command() const {
    if (kind != Kind::Frame && kind != Kind::BadFrame)
        return -1;
    return bytes.size() >= 2 ? bytes[1] : -1;
}

bool TranscriptEntry::IsAckOf(std::uint8_t command) const {
    // An acknowledgement is always five bytes: L = 2, kAck, the acknowledged command, and the
    // checksum.
    return kind == Kind::Frame && bytes.size() == 5 && bytes[1] == kAck && bytes[2] == command;
}

Transcript::Transcript(std::size_t maxEntries)
    : maxEntries_(std::max<std::size_t>(1, maxEntries)) {}

void Transcript::Add(TranscriptEntry::Direction dir, TranscriptEntry::Kind kind,
                     std::span<const std::uint8_t> bytes, std::string note) {
    TranscriptEntry e;
    e.ms = std::chrono::duration<double, std::milli>(Clock::now() - start_).count();
    e.direction = dir;
    e.kind = kind;
    e.size = bytes.size();
    const std::size_t keep =
        kind == TranscriptEntry::Kind::RawData ? std::min(bytes.size(), e.kRawKept) : bytes.size();
    e.bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep));
    e.note = std::move(note);
    std::function<void(const std::string&)> sink;
    {
        std::lock_guard lock(mu_);
        if (entries_.size() >= maxEntries_) {
            entries_.pop_front();
            ++dropped_;
        }
        entries_.push_back(e);
        // The sink is copied under the lock and called after releasing it, so a slow sink never
        // holds mu_.
        sink = sink_;
    }
    cv_.notify_all();
    if (sink)
        sink(Format(e));
}

void Transcript::AddEvent(std::string note) {
    Add(TranscriptEntry::Direction::Event, TranscriptEntry::Kind::Event, {}, std::move(note));
}

std::vector<TranscriptEntry> Transcript::Entries() const {
    std::lock_guard lock(mu_);
    return {entries_.begin(), entries_.end()};
}

std::size_t Transcript::Count() const {
    std::lock_guard lock(mu_);
    return dropped_ + entries_.size();
}

long Transcript::WaitFor(const Predicate& pred, std::chrono::milliseconds timeout,
                         std::size_t from) const {
    const auto deadline = Clock::now() + timeout;
    std::unique_lock lock(mu_);
    // Indexes below dropped_ name entries already removed, so the scan starts at the oldest entry
    // still held.
    std::size_t next = std::max(from, dropped_);
    for (;;) {
        for (; next < dropped_ + entries_.size(); ++next) {
            if (pred(entries_[next - dropped_]))
                return static_cast<long>(next);
        }
        // A time-out returns -1 only when no entry arrived since the last scan. Otherwise, and on
        // any wake-up, the loop scans the new entries once more.
        if (cv_.wait_until(lock, deadline) == std::cv_status::timeout &&
            next == dropped_ + entries_.size())
            return -1;
        // Entries may have been dropped while waiting, so next is moved up past them.
        next = std::max(next, dropped_);
    }
}

void Transcript::SetSink(std::function<void(const std::string&)> sink) {
    std::lock_guard lock(mu_);
    sink_ = std::move(sink);
}

std::string Transcript::Format(const TranscriptEntry& e) {
    char head[32];
    const char* arrow = e.direction == TranscriptEntry::Direction::In    ? " < "
                        : e.direction == TranscriptEntry::Direction::Out ? " > "
                                                                         : " * ";
    std::snprintf(head, sizeof head, "%12.3f%s", e.ms, arrow);
    std::string line = head;
    static const char* const kKindNames[] = {"", "BAD ", "STRAY ", "HALF ", "RAW ", "GARBAGE ", ""};
    // The table follows the Kind order. Frame and Event print no tag.
    line += kKindNames[static_cast<int>(e.kind)];
    char hex[4];
    for (std::uint8_t b : e.bytes) {
        std::snprintf(hex, sizeof hex, "%02X ", b);
        line += hex;
    }
    if (e.kind == TranscriptEntry::Kind::RawData)
        line += "(" + std::to_string(e.size) + " bytes) ";
    line += e.note;
    return line;
}

} // namespace sim
