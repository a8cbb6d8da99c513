/*
 * Runs a ScannerDevice behind a pseudo-terminal, driven by one I/O thread. Each pass of Run asks
 * the device for timed output, writes the queue of pending outputs to the master side through
 * Flush, then sleeps in ppoll until the next due time, an eventfd wake-up or input from the
 * program. That input goes to the device, and its answers join the same queue. Calls from other
 * threads take mu_, change the device or the queue, then write to the eventfd so the loop
 * recomputes its deadline. Each output is logged when its first byte is about to go, counted once
 * it is written whole, and a HangUp output closes the line and ends the loop.
 */
#include "sim/ScannerSimulator.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace sim {

namespace {

constexpr std::size_t kPacedChunk = 16; // about 2.8 ms of line time
constexpr auto kHangUpPoll = std::chrono::milliseconds(2);
// The pseudo-terminal hands written bytes to the reading side a moment later.
constexpr auto kHangUpSettle = std::chrono::milliseconds(20);
using Dir = TranscriptEntry::Direction;
using EntryKind = TranscriptEntry::Kind;

// Flush handles HangUp before it would ever call Logged, so the fall-through to Event only matters
// if a hang-up output is logged some other way.
EntryKind EntryKindOf(SimOutput::Kind k) {
    switch (k) {
    case SimOutput::Kind::Frame:
        return EntryKind::Frame;
    case SimOutput::Kind::BadFrame:
        return EntryKind::BadFrame;
    case SimOutput::Kind::HalfFrame:
        return EntryKind::HalfFrame;
    case SimOutput::Kind::Raw:
        return EntryKind::RawData;
    case SimOutput::Kind::Garbage:
        return EntryKind::Garbage;
    case SimOutput::Kind::HangUp:
        break;
    }
    return EntryKind::Event;
}

} // namespace

// The device keeps a reference to transcript_, which is declared ahead of device_ in the class and
// so is already constructed when device_ is.
ScannerSimulator::ScannerSimulator(Scenario scenario, SimTimeouts timeouts)
    : paced_(scenario.paced), hangUpLinger_(timeouts.hangUpLingerMs),
      device_(scenario, timeouts, transcript_) {}

ScannerSimulator::~ScannerSimulator() {
    Stop();
}

// A second Start while the thread runs does nothing and returns true. On failure the error text is
// stored only when error is non-null, and the pty is closed again if the eventfd cannot be made.
// stop_ is cleared before the thread starts, so a Start after Stop runs the loop again.
bool ScannerSimulator::Start(std::string* error) {
    if (thread_.joinable())
        return true;
    if (!pty_.Open(error))
        return false;
    wakeFd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wakeFd_ < 0) {
        if (error)
            *error = std::string("eventfd: ") + std::strerror(errno);
        pty_.Close();
        return false;
    }
    transcript_.AddEvent("line open at " + pty_.SlavePath() + (paced_ ? ", paced" : ""));
    stop_ = false;
    thread_ = std::thread([this] { Run(); });
    return true;
}

// stop_ is set and the loop woken so ppoll returns at once. The join comes before the pty and
// eventfd are closed under mu_, so the thread never polls descriptors that are already closed.
void ScannerSimulator::Stop() {
    if (thread_.joinable()) {
        stop_ = true;
        Wake();
        thread_.join();
    }
    std::lock_guard lock(mu_);
    pty_.Close();
    if (wakeFd_ >= 0) {
        ::close(wakeFd_);
        wakeFd_ = -1;
    }
}

// Adds 1 to the eventfd counter. The loop sees POLLIN on it and drains the counter with a single
// read, however many wake-ups piled up.
void ScannerSimulator::Wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto n = ::write(wakeFd_, &one, sizeof one);
    }
}

void ScannerSimulator::AddFaultRule(const FaultRule& rule) {
    std::lock_guard lock(mu_);
    device_.Faults().AddRule(rule);
}

void ScannerSimulator::AddTransferFault(const TransferFault& fault) {
    std::lock_guard lock(mu_);
    device_.Faults().AddTransferFault(fault);
}

// A frame that EncodeFrame rejects is dropped without a trace. The queue is changed under the
// lock, and Wake is called outside it so the loop reruns Flush promptly.
void ScannerSimulator::SendFrame(std::uint8_t command, const Bytes& payload) {
    auto frame = EncodeFrame(command, payload);
    if (!frame)
        return;
    {
        std::lock_guard lock(mu_);
        Enqueue({SimOutput::Of(std::move(*frame))}, Clock::now());
    }
    Wake();
}

void ScannerSimulator::SendGarbage(const Bytes& bytes) {
    {
        std::lock_guard lock(mu_);
        Enqueue({SimOutput{SimOutput::Kind::Garbage, bytes, 0, {}}}, Clock::now());
    }
    Wake();
}

// Without a running thread the line is closed at once. Otherwise anything still queued is
// discarded and a HangUp output takes its place, so Flush closes the line only after bytes already
// written have had time to reach the program.
void ScannerSimulator::HangUp() {
    {
        std::lock_guard lock(mu_);
        if (!thread_.joinable()) {
            DoHangUp();
            return;
        }
        queue_.clear();
        Enqueue({SimOutput{SimOutput::Kind::HangUp, {}, 0, {}}}, Clock::now());
    }
    Wake();
}

std::optional<Bytes> ScannerSimulator::File(std::uint16_t folder, const std::string& name) const {
    std::lock_guard lock(mu_);
    return device_.File(folder, name);
}

void ScannerSimulator::PutFile(const SimFile& file) {
    std::lock_guard lock(mu_);
    device_.PutFile(file);
}

DeviceState ScannerSimulator::State() const {
    std::lock_guard lock(mu_);
    return device_.State();
}

std::vector<ScannerSimulator::Clock::time_point> ScannerSimulator::CounterSentTimes() const {
    std::lock_guard lock(mu_);
    return counterSentTimes_;
}

// The time argument is unused. Each output's due time is fixed by Flush when the output reaches
// the head of the queue.
void ScannerSimulator::Enqueue(std::vector<SimOutput> outs, Clock::time_point) {
    for (SimOutput& o : outs)
        queue_.push_back(Pending{std::move(o), 0, std::nullopt, false});
}

// Sums the bytes still to be written across the queue, counting only the unwritten tail of a
// partly written head. OnTick uses this to hold back the stream.
std::size_t ScannerSimulator::Backlog() const {
    std::size_t n = 0;
    for (const Pending& p : queue_)
        n += p.out.bytes.size() - p.written;
    return n;
}

void ScannerSimulator::Logged(const Pending& p) {
    transcript_.Add(Dir::Out, EntryKindOf(p.out.kind), p.out.bytes,
                    p.out.kind == SimOutput::Kind::Raw ? "file " + p.out.note : p.out.note);
}

// Only intact stream frames are counted, and a counter below 0 means the frame carried no Counter
// value. The first full write of each value is kept. For example, value 5 arriving with an empty
// vector grows it to six entries and leaves 0 to 4 at time_point{}.
void ScannerSimulator::Written(const Pending& p, Clock::time_point now) {
    if (!p.out.stream || p.out.kind != SimOutput::Kind::Frame)
        return;
    ++streamFramesSent_;
    if (p.out.counter < 0)
        return;
    const auto value = static_cast<std::size_t>(p.out.counter);
    if (counterSentTimes_.size() <= value)
        counterSentTimes_.resize(value + 1);
    if (counterSentTimes_[value] == Clock::time_point{})
        counterSentTimes_[value] = now;
}

void ScannerSimulator::DoHangUp() {
    if (hungUp_)
        return;
    hungUp_ = true;
    transcript_.AddEvent("hang-up");
    queue_.clear();
    pty_.Close();
}

// A delay counts from when its output reaches the head, not from when it was queued. Two outputs
// with delayMs 100 queued together therefore go out about 100 ms and 200 ms later.
bool ScannerSimulator::Flush(Clock::time_point now) {
    while (!queue_.empty() && !hungUp_) {
        Pending& p = queue_.front();
        if (!p.due)
            p.due = now + std::chrono::milliseconds(p.out.delayMs);
        if (*p.due > now)
            return false;
        // The hang-up waits until the last write is at least kHangUpSettle old and the pty holds
        // no unread bytes, or until hangUpLinger_ has passed since its due time, whichever comes
        // first. It returns false either way, and Run leaves once hungUp_ is set.
        if (p.out.kind == SimOutput::Kind::HangUp) {
            const bool delivered = now >= lastWrite_ + kHangUpSettle && pty_.Unread() == 0;
            if (!delivered && now < *p.due + hangUpLinger_)
                return false;
            DoHangUp();
            return false;
        }
        // Logged as it starts, so whoever reads the answer finds it in the transcript.
        if (p.written == 0 && !p.logged) {
            Logged(p);
            p.logged = true;
        }
        // When paced, writes go in chunks of at most kPacedChunk bytes as the pacer allows. With
        // no allowance the output stays at the head, partly written, and Run sleeps until
        // pacer_.ReadyAt().
        while (p.written < p.out.bytes.size()) {
            std::size_t chunk = p.out.bytes.size() - p.written;
            if (paced_) {
                chunk = pacer_.Allowance(now, std::min(chunk, kPacedChunk));
                if (chunk == 0)
                    return false;
            }
            const ssize_t n = ::write(pty_.MasterFd(), p.out.bytes.data() + p.written, chunk);
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                // The pty is full: returning true makes Run poll for POLLOUT before trying again.
                if (errno == EAGAIN)
                    return true;
                transcript_.AddEvent(std::string("write failed: ") + std::strerror(errno));
                DoHangUp();
                return false;
            }
            p.written += static_cast<std::size_t>(n);
            lastWrite_ = now;
            bytesSent_ += static_cast<std::size_t>(n);
            if (paced_)
                pacer_.Sent(static_cast<std::size_t>(n), now);
        }
        // The finish time is read afresh because the write loop may have taken a while. It is this
        // time that CounterSentTimes records.
        now = Clock::now();
        Written(p, now);
        queue_.pop_front();
    }
    return false;
}

// Each pass runs under mu_: timed device output, a flush, then the earliest wake time among the
// device, the queue head, the pacer and the hang-up poll. The lock is dropped around ppoll so
// other threads can queue output and wake the loop.
void ScannerSimulator::Run() {
    std::vector<std::uint8_t> buf(1 << 16);
    while (!stop_) {
        Clock::time_point now = Clock::now();
        bool blocked = false;
        std::optional<Clock::time_point> wake;
        int master = -1;
        {
            std::lock_guard lock(mu_);
            Enqueue(device_.OnTick(now, Backlog()), now);
            blocked = Flush(now);
            if (hungUp_)
                break;
            master = pty_.MasterFd();
            wake = device_.NextDue();
            if (device_.FillsLine() && queue_.empty())
                wake = now; // the whole stream went out: the next frame at once
            if (!queue_.empty() && !blocked) {
                const Pending& head = queue_.front();
                Clock::time_point t = head.due.value_or(now);
                // A waiting hang-up is rechecked every kHangUpPoll, since the pty draining raises
                // no event that the loop polls for.
                if (head.out.kind == SimOutput::Kind::HangUp)
                    t = std::max(t, now + kHangUpPoll);
                else if (paced_)
                    t = std::max(t, pacer_.ReadyAt());
                if (!wake || t < *wake)
                    wake = t;
            }
        }
        pollfd fds[2] = {{master, static_cast<short>(POLLIN | (blocked ? POLLOUT : 0)), 0},
                         {wakeFd_, POLLIN, 0}};
        timespec ts{};
        if (wake) {
            // A deadline already past becomes a zero timeout, so ppoll only checks readiness.
            const auto left = std::max(Clock::duration::zero(), *wake - Clock::now());
            const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(left).count();
            ts.tv_sec = static_cast<time_t>(ns / 1000000000);
            ts.tv_nsec = static_cast<long>(ns % 1000000000);
        }
        // With no deadline, ppoll blocks until input or Wake. EINTR just starts the next pass; any
        // other failure ends the thread.
        if (ppoll(fds, 2, wake ? &ts : nullptr, nullptr) < 0 && errno != EINTR)
            break;
        if (fds[1].revents & POLLIN) {
            std::uint64_t count;
            [[maybe_unused]] const auto n = ::read(wakeFd_, &count, sizeof count);
        }
        // The read happens without the lock, and the bytes go to the device under it. A read of 0
        // bytes or a real error closes the line as a hang-up.
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(master, buf.data(), buf.size());
            std::lock_guard lock(mu_);
            if (n > 0) {
                Enqueue(device_.OnBytes({buf.data(), static_cast<std::size_t>(n)}, Clock::now()),
                        now);
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                transcript_.AddEvent(std::string("read failed: ") + std::strerror(errno));
                DoHangUp();
            }
        }
    }
}

} // namespace sim
