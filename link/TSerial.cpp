/*
 * Runs one raw serial descriptor with its own reader thread. Open configures the port, advances
 * session_ and starts ReaderLoop, which polls the descriptor and pushes bytes into queue_ under
 * state_, waking readers through dataArrived_. Readers that remove bytes wake the reader through
 * spaceFreed_ when the queue was full. ReadFrame, WaitFrame, ReadEx and ReadArrived wait in
 * WaitQueue, which also ends a wait when session_ moves on at a close or a device loss. Writers
 * and flushes hold io_ shared; closing signals wakeFd_, which ends every poll, then takes io_
 * exclusively before closing the descriptor.
 */
#include "link/TSerial.h"

#include "link/FrameFormat.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Garbage skipped by one ReadFrame call before it gives up; the next call goes on.
constexpr std::size_t kMaxResyncSkip = 2 * frameformat::kMaxFrame;
// The upper bound on one read; ReaderLoop reads less when the queue has less room.
constexpr std::size_t kReadChunk = 64 * 1024;

// Only the listed rates map to a termios speed; any other baudrate fails.
bool SpeedFor(int baudrate, speed_t& speed) {
    static constexpr std::array<std::pair<int, speed_t>, 10> kSpeeds{{{1200, B1200},
                                                                      {2400, B2400},
                                                                      {4800, B4800},
                                                                      {9600, B9600},
                                                                      {19200, B19200},
                                                                      {38400, B38400},
                                                                      {57600, B57600},
                                                                      {115200, B115200},
                                                                      {230400, B230400},
                                                                      {460800, B460800}}};
    for (const auto& [rate, value] : kSpeeds) {
        if (rate == baudrate) {
            speed = value;
            return true;
        }
    }
    return false;
}

// Raw 8N1 at the given speed, no flow control of either kind: 0x11 and 0x13 are data, and no
// byte is translated or echoed.
bool ConfigureRaw(int fd, int baudrate) {
    speed_t speed{};
    if (!SpeedFor(baudrate, speed)) {
        // Sets errno so that Open's error line reports an invalid argument instead of whatever
        // errno held before.
        errno = EINVAL;
        return false;
    }
    termios t{};
    if (tcgetattr(fd, &t) != 0)
        return false;
    cfmakeraw(&t);
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | CSTOPB | CRTSCTS);
    t.c_cflag |= CS8 | CLOCAL | CREAD;
    // With VMIN and VTIME at 0, read returns at once with whatever is there, or 0 when nothing is;
    // the waiting is left to poll.
    t.c_cc[VMIN] = 0;
    t.c_cc[VTIME] = 0;
    if (cfsetispeed(&t, speed) != 0 || cfsetospeed(&t, speed) != 0)
        return false;
    return tcsetattr(fd, TCSANOW, &t) == 0;
}

// The error number as eight upper-case hex digits, then the system's text: errno 2 gives the port,
// " Error: 00000002 " and the message for 2.
QString ErrorLine(const QString& port, int err) {
    return port + QStringLiteral(" Error: ") +
           QStringLiteral("%1").arg(static_cast<uint>(err), 8, 16, QLatin1Char('0')).toUpper() +
           QLatin1Char(' ') + QString::fromLocal8Bit(std::strerror(err));
}

// The eventfd counter stays readable from the first Signal until Drain, so every later poll by the
// reader or a writer sees it, not only the poll waiting now.
void Signal(int eventFd) {
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(eventFd, &one, sizeof one);
}

void Drain(int eventFd) {
    std::uint64_t value = 0;
    [[maybe_unused]] const ssize_t n = ::read(eventFd, &value, sizeof value);
}

// The exclusive hold lives on the terminal, not the descriptor: while another descriptor keeps
// the terminal open (the simulator keeps its own end of a pseudo-terminal), a hold left behind
// would refuse every later open with EBUSY.
void CloseDescriptor(int fd) {
    ioctl(fd, TIOCNXCL);
    ::close(fd);
}

// Negative times count as zero, so a deadline already spent waits no longer.
std::chrono::milliseconds Ms(long long ms) {
    return std::chrono::milliseconds(std::max(0LL, ms));
}

// False without an application object, so a lock waiter then blocks instead of processing events.
bool OnMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

// If eventfd fails, wakeFd_ stays -1 and every Open is refused with EMFILE.
TSerial::TSerial() : wakeFd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The channel is closed and its reader joined before wakeFd_ is closed, because the reader and
// writers poll it.
TSerial::~TSerial() {
    USBUnregister();
    CloseChannel();
    if (wakeFd_ >= 0)
        ::close(wakeFd_);
}

// ---------------------------------------------------------------------------------------------
// Open and close

bool TSerial::Open(const QString& Porta) {
    std::lock_guard oc(openClose_);
    // Any earlier port and its reader are fully stopped before the new descriptor exists.
    CloseLocked();

    const QByteArray path = QFile::encodeName(Porta);
    // Non-blocking, so reads and writes never stall outside poll; O_NOCTTY keeps the port from
    // becoming the controlling terminal.
    const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        LogLine(ErrorLine(Porta, errno));
        return false;
    }
    // TIOCEXCL makes later opens of the terminal fail with EBUSY; tcflush discards bytes left
    // waiting from before this open.
    if (wakeFd_ < 0 || ioctl(fd, TIOCEXCL) != 0 || !ConfigureRaw(fd, fBaudrate) ||
        tcflush(fd, TCIOFLUSH) != 0) {
        const int err = wakeFd_ < 0 ? EMFILE : errno;
        CloseDescriptor(fd);
        LogLine(ErrorLine(Porta, err));
        return false;
    }

    {
        std::unique_lock io(io_);
        // The counter left set by the last close would end the new reader's and writers' polls at
        // once. Draining it under the exclusive io_ means no user of the old descriptor remains.
        Drain(wakeFd_);
        fHandle.store(fd);
    }
    {
        std::lock_guard lk(state_);
        queue_.Clear();
        stopping_ = false;
        connected_ = true;
        // A new session, so waits and a reader from an earlier opening cannot act on this one.
        ++session_;
        openPort_ = Porta;
        openPortTarget_ = QFileInfo(Porta).canonicalFilePath();
        // The thread gets the descriptor and session by value, and it starts while state_ is held,
        // so reader_ is set before any close can move it out.
        reader_ = std::thread(&TSerial::ReaderLoop, this, fd, session_);
    }
    LogLine(Porta + QStringLiteral(" OPEN"));
    return true;
}

void TSerial::Close() {
    CloseChannel();
    LogLine(QStringLiteral("CLOSED"));
}

void TSerial::CloseChannel() {
    std::lock_guard oc(openClose_);
    CloseLocked();
}

// Stops the reader thread before the descriptor is closed, so it is never read after close.
void TSerial::CloseLocked() {
    std::thread reader;
    {
        std::lock_guard lk(state_);
        // stopping_ ends the reader's wait for queue room, and the new session ends every
        // WaitQueue that began on this opening.
        stopping_ = true;
        connected_ = false;
        ++session_;
        queue_.Clear();
        openPort_.clear();
        openPortTarget_.clear();
        reader = std::move(reader_);
    }
    // Both waits are woken after state_ is released; Signal then breaks the reader's poll and any
    // writer's poll.
    dataArrived_.notify_all();
    spaceFreed_.notify_all();
    if (wakeFd_ >= 0)
        Signal(wakeFd_);
    // Joining first means the reader is gone before the descriptor is. The exclusive io_ then
    // waits for writers and flushes, which the signal has already sent back.
    if (reader.joinable())
        reader.join();
    std::unique_lock io(io_);
    // The exchange leaves -1 behind, so DeviceLost's compare-exchange finds nothing to close.
    const int fd = fHandle.exchange(-1);
    if (fd >= 0)
        CloseDescriptor(fd);
}

bool TSerial::Connected() const {
    std::lock_guard lk(state_);
    return connected_;
}

// The reader thread: the only one that reads the descriptor. It stops when told through
// wakeFd_, or when the device is lost.
void TSerial::ReaderLoop(int fd, std::uint64_t session) {
    // One read buffer, reused on every turn.
    std::vector<std::uint8_t> chunk(kReadChunk);
    for (;;) {
        std::size_t room = 0;
        {
            std::unique_lock lk(state_);
            // While the queue is full the thread stops reading and leaves bytes in the driver,
            // until a read frees room or a close sets stopping_.
            spaceFreed_.wait(lk, [&] { return stopping_ || queue_.FreeSpace() > 0; });
            if (stopping_)
                return;
            // Reads at most the free room, so no byte read has to be thrown away for lack of
            // space.
            room = std::min(chunk.size(), queue_.FreeSpace());
        }
        pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd_, POLLIN, 0}};
        // No time-out: only data, a device error or wakeFd_ ends the wait.
        const int r = ::poll(fds, 2, -1);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            DeviceLost(fd, session);
            return;
        }
        // The wake counter wins over pending data, so no byte is taken after a close.
        if (fds[1].revents != 0)
            return;
        if (fds[0].revents == 0)
            continue;
        const ssize_t n = ::read(fd, chunk.data(), room);
        if (n > 0) {
            {
                std::lock_guard lk(state_);
                // Bytes read while the session changed are dropped instead of landing in the queue
                // of a later state.
                if (session_ == session)
                    queue_.Push(chunk.data(), static_cast<std::size_t>(n));
            }
            dataArrived_.notify_all();
            continue;
        }
        // A wake with data flagged that still found nothing to read: poll again.
        if (n < 0 && (errno == EAGAIN || errno == EINTR) && (fds[0].revents & POLLIN) != 0)
            continue;
        // A raw terminal (VMIN 0) reads 0 when nothing is there: the bytes that woke the thread
        // were taken first (a purge, another reader of the terminal). A lost device says so in
        // poll.
        if (n == 0 && (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) == 0)
            continue;
        // End of file, a read error, or a hang-up with nothing left to read.
        DeviceLost(fd, session);
        return;
    }
}

// Closes the channel once, from the reader thread, when the device went away.
void TSerial::DeviceLost(int fd, std::uint64_t session) {
    // Only the first report for a still-current session marks the channel lost and logs. A loss
    // found after Close has changed the session only lets go of the descriptor.
    bool lost = false;
    {
        std::lock_guard lk(state_);
        if (session_ == session && connected_) {
            connected_ = false;
            ++session_;
            queue_.Clear();
            lost = true;
        }
    }
    dataArrived_.notify_all();
    Signal(wakeFd_); // writers let go of the descriptor
    {
        // The exclusive io_ waits for writers and flushes to let go; the compare-exchange closes
        // fd only if no close or later Open has replaced it.
        std::unique_lock io(io_);
        int expected = fd;
        if (fHandle.compare_exchange_strong(expected, -1))
            CloseDescriptor(fd);
    }
    if (lost)
        LogLine(QStringLiteral("CLOSED"));
}

// ---------------------------------------------------------------------------------------------
// Queue

// Offset of the first whole frame with a valid checksum after the queue's head, within the
// resync window; 0 when there is none.
std::size_t TSerial::NextValidFrameOffset() const {
    // Offset 0 is the head itself, so the scan starts at 1, and it covers at most kMaxResyncSkip
    // offsets.
    const std::size_t size = queue_.Size();
    const std::size_t window = std::min(size, kMaxResyncSkip);
    for (std::size_t k = 1; k < window; ++k) {
        const std::span<const std::uint8_t> rest{queue_.Data() + k, size - k};
        if (frameformat::IsValidFrame(rest))
            return k;
    }
    return 0;
}

template <class Pred>
bool TSerial::WaitQueue(std::unique_lock<std::mutex>& lk, Clock::time_point deadline,
                        std::uint64_t session, bool wasOpen, Pred ready) {
    // A wait begun with the channel closed ignores session changes, so a port opened meanwhile can
    // still satisfy it.
    const auto gone = [&] { return wasOpen && session_ != session; };
    const auto done = [&] { return gone() || ready(); };
    if (!done()) {
        // blocked_ counts only the waits that actually block, which is what Blocked reports.
        ++blocked_;
        dataArrived_.wait_until(lk, deadline, done);
        --blocked_;
    }
    // Checked again after the wait, so a predicate that holds still fails when its session went
    // away.
    return !gone() && ready();
}

void TSerial::Purge() {
    DiscardQueued(TCIFLUSH, QStringLiteral("PURGE"));
}

void TSerial::PurgeAll() {
    DiscardQueued(TCIOFLUSH, QStringLiteral("PURGE ALL"));
}

void TSerial::DiscardQueued(int driverQueues, const QString& line) {
    {
        // Shared io_ keeps the descriptor from being closed during tcflush; with no port open,
        // only the queue is cleared.
        std::shared_lock io(io_);
        if (const int fd = fHandle.load(); fd >= 0)
            tcflush(fd, driverQueues);
        std::lock_guard lk(state_);
        queue_.Clear();
    }
    // A reader thread waiting for room can go on now.
    spaceFreed_.notify_all();
    LogLine(line);
}

int TSerial::BytesIn() const {
    std::lock_guard lk(state_);
    return connected_ ? static_cast<int>(queue_.Size()) : 0;
}

// ---------------------------------------------------------------------------------------------
// Writes

bool TSerial::WriteBytes(const std::uint8_t* p, std::size_t n) {
    // Shared io_ keeps the descriptor open for the whole write, and a close waits until this
    // returns.
    std::shared_lock io(io_);
    const int fd = fHandle.load();
    if (fd < 0 || !Connected())
        return false;
    // The allowed time grows with the length: a constant of 100 and a multiplier of 2 give 120 ms
    // for 10 bytes.
    const auto deadline =
        Clock::now() + Ms(Timeouts.WriteTotalTimeoutConstant +
                          static_cast<long long>(Timeouts.WriteTotalTimeoutMultiplier) *
                              static_cast<long long>(n));
    while (n > 0) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0)
            return false;
        // wakeFd_ ends the wait when the channel is closed or lost.
        pollfd fds[2] = {{fd, POLLOUT, 0}, {wakeFd_, POLLIN, 0}};
        const int r =
            ::poll(fds, 2, static_cast<int>(std::min<long long>(left.count(), INT32_MAX)));
        if (r < 0 && errno == EINTR)
            continue;
        // Zero from poll means the deadline passed; bytes already written stay written.
        if (r <= 0 || fds[1].revents != 0 || (fds[0].revents & (POLLERR | POLLHUP | POLLNVAL)))
            return false;
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EAGAIN || errno == EINTR)
                continue;
            return false;
        }
        // A partial write moves the pointer on and loops until everything is written or the time
        // runs out.
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool TSerial::Write(const TBufferCom& b) {
    // The frame is logged as sent whether or not the write succeeded.
    const bool ok = WriteBytes(b.data(), b.size());
    LogOut(b);
    return ok;
}

// Unlike Write, this logs nothing.
bool TSerial::WriteEx(const TBufferCom& b, int size) {
    if (size < 0 || static_cast<std::size_t>(size) > b.size())
        return false;
    return WriteBytes(b.data(), static_cast<std::size_t>(size));
}

bool TSerial::WriteBuf(const void* buf, int size) {
    // A null buffer is accepted only with size 0, which writes nothing and logs an empty frame.
    if (size < 0 || (size > 0 && !buf))
        return false;
    const auto* p = static_cast<const std::uint8_t*>(buf);
    return Write(TBufferCom(p, p + size));
}

bool TSerial::WriteChar(std::uint8_t c) {
    return Write(TBufferCom{c});
}

// ---------------------------------------------------------------------------------------------
// Reads

bool TSerial::ReadFrame(TBufferCom& Buf, int timeout) {
    return ReadFrame(Buf, timeout, timeout);
}

bool TSerial::ReadFrame(TBufferCom& Buf, int timeout, int timeout2) {
    // With timeout 500 and timeout2 200, the first bytes must come within 500 ms and the whole
    // call ends within 700 ms.
    const auto firstDeadline = Clock::now() + Ms(timeout);
    // However slowly garbage trickles in, the call ends by the time one first wait and one
    // frame's tail could have taken.
    const auto lastDeadline = firstDeadline + Ms(timeout2);
    // Every byte dropped is kept here for the RESYNC line.
    std::vector<std::uint8_t> skipped;
    TBufferCom frame;
    {
        std::unique_lock lk(state_);
        const std::uint64_t session = session_;
        const bool wasOpen = connected_;
        const auto skipHead = [&](std::size_t n) {
            skipped.insert(skipped.end(), queue_.Data(), queue_.Data() + n);
            queue_.Drop(n);
        };
        // Bounded per call; garbage left over waits for the next call.
        while (skipped.size() < kMaxResyncSkip) {
            // At least two bytes are waited for before FrameLength is asked for the head's length.
            if (!WaitQueue(lk, firstDeadline, session, wasOpen, [&] { return queue_.Size() >= 2; }))
                break;
            const std::size_t length = frameformat::FrameLength({queue_.Data(), queue_.Size()});
            // FrameLength gave no length, so this head is not a frame start: drop one byte.
            if (length == 0) {
                skipHead(1);
                continue;
            }
            // Once out of step, a head is only a guess: a whole valid frame further on wins over
            // waiting for the guessed frame's tail.
            const bool resyncing = !skipped.empty();
            std::size_t jump = 0;
            // Each tail wait gets timeout2 from now, but never goes past lastDeadline.
            const auto tailDeadline = std::min(Clock::now() + Ms(timeout2), lastDeadline);
            if (!WaitQueue(lk, tailDeadline, session, wasOpen, [&] {
                    if (queue_.Size() >= length)
                        return true;
                    jump = resyncing ? NextValidFrameOffset() : 0;
                    return jump > 0;
                })) {
                // A closed or lost channel ends the read, and nothing more is skipped.
                if (session_ != session)
                    break;
                // A whole valid frame inside the missing frame's bytes shows the head was not a
                // frame at all.
                if (const std::size_t next = NextValidFrameOffset(); next > 0) {
                    skipHead(next);
                    continue;
                }
                // The tail came too late: drop what arrived of the frame, so that the next read
                // does not take its payload for a length byte.
                skipHead(std::min(length, queue_.Size()));
                break;
            }
            // The wait ended through jump: skip straight to the valid frame found further on.
            if (queue_.Size() < length) {
                skipHead(jump);
                continue;
            }
            // The length fits, but the checksum fails: drop one byte and look again.
            if (!frameformat::IsValidFrame({queue_.Data(), length})) {
                skipHead(1);
                continue;
            }
            frame.assign(queue_.Data(), queue_.Data() + length);
            queue_.Drop(length);
            break;
        }
    }
    // Removing bytes may free room that the reader thread waits for.
    if (!skipped.empty() || !frame.empty())
        spaceFreed_.notify_all();
    if (!skipped.empty())
        LogLine(QStringLiteral("RESYNC ") + HexPairs(skipped));
    if (frame.empty())
        return false;
    // Buf is grown but never shrunk; bytes past the frame keep what was there before.
    if (Buf.size() < frame.size())
        Buf.resize(frame.size());
    std::copy(frame.begin(), frame.end(), Buf.begin());
    LogIn(frame);
    return true;
}

bool TSerial::WaitFrame(TBufferCom& Buf, const std::vector<std::uint8_t>& Cmd, bool isAck,
                        int timeout) {
    const auto start = Clock::now();
    // The session is taken once, so a close during the loop ends it.
    std::uint64_t session = 0;
    bool wasOpen = false;
    {
        std::lock_guard lk(state_);
        session = session_;
        wasOpen = connected_;
    }
    const auto listed = [&](std::uint8_t c) {
        return std::find(Cmd.begin(), Cmd.end(), c) != Cmd.end();
    };
    TBufferCom work(frameformat::kReceiveBuffer);
    for (;;) {
        // Cleared on each round so that bytes of a longer earlier frame do not stay behind a new
        // one.
        std::fill(work.begin(), work.end(), 0);
        // The wait for a frame's first byte ends with the caller's time; the rest of a frame
        // that has begun still gets the whole read time.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              Ms(timeout) - (Clock::now() - start))
                              .count();
        // With timeout 1000, 950 ms spent and WaitFrameReadTimeout 300, head is 50; once the time
        // is spent, head is 1.
        const int head =
            static_cast<int>(std::clamp<long long>(left, 1, Timeouts.WaitFrameReadTimeout));
        if (ReadFrame(work, head, Timeouts.WaitFrameReadTimeout)) {
            const std::size_t length = frameformat::FrameLength(work);
            const bool valid = frameformat::IsValidFrame(work);
            // An acknowledgement matches when its second byte is kAckCommand and its third is
            // listed; otherwise the second byte must be listed.
            const bool match =
                isAck ? (work[1] == frameformat::kAckCommand && listed(work[2])) : listed(work[1]);
            if (valid && match) {
                if (Buf.size() < length)
                    Buf.resize(length);
                std::copy_n(work.begin(), length, Buf.begin());
                return true;
            }
            // A frame that does not match is thrown away, not put back.
            LogLine(QStringLiteral("DROPPED ") + FrameHex(work));
        }
        {
            std::lock_guard lk(state_);
            if (wasOpen && session_ != session)
                return false;
        }
        // Checked after the read, so an answer that arrives right at the end is still taken.
        if (Clock::now() - start > Ms(timeout))
            return false;
    }
}

int TSerial::ReadEx(TBufferCom& b, int timeout) {
    const auto firstDeadline = Clock::now() + Ms(timeout);
    std::size_t got = 0;
    {
        std::unique_lock lk(state_);
        const std::uint64_t session = session_;
        const bool wasOpen = connected_;
        // An empty b returns 0 at once without waiting.
        if (b.empty() ||
            !WaitQueue(lk, firstDeadline, session, wasOpen, [&] { return !queue_.Empty(); }))
            return 0;
        // Like a driver read with interval and total time-outs: until b is full, or no byte came
        // for the interval, or the total time is spent.
        const auto totalDeadline =
            Clock::now() + Ms(Timeouts.ReadTotalTimeoutConstant +
                              static_cast<long long>(Timeouts.ReadTotalTimeoutMultiplier) *
                                  static_cast<long long>(b.size()));
        // The total time counts from the first byte: a constant of 50 and a multiplier of 1 give
        // 150 ms for a 100-byte b.
        for (;;) {
            got += queue_.Pop(b.data() + got, b.size() - got);
            if (got == b.size())
                break;
            const auto deadline =
                std::min(totalDeadline, Clock::now() + Ms(Timeouts.ReadIntervalTimeout));
            if (!WaitQueue(lk, deadline, session, wasOpen, [&] { return !queue_.Empty(); }))
                break;
        }
    }
    spaceFreed_.notify_all();
    return static_cast<int>(got);
}

int TSerial::ReadArrived(TBufferCom& b, int timeout) {
    const auto deadline = Clock::now() + Ms(timeout);
    std::size_t got = 0;
    {
        std::unique_lock lk(state_);
        // Uses the session current now, so a close during the wait ends it.
        if (b.empty() ||
            !WaitQueue(lk, deadline, session_, connected_, [&] { return !queue_.Empty(); }))
            return 0;
        // Takes only what is there now and does not wait for more.
        got = queue_.Pop(b.data(), b.size());
    }
    spaceFreed_.notify_all();
    return static_cast<int>(got);
}

// ---------------------------------------------------------------------------------------------
// Channel lock

bool TSerial::WaitForLock(int timeout) {
    const bool mainThread = OnMainThread();
    const auto deadline = Clock::now() + Ms(timeout);
    // FLock is a plain flag, not a count, so a holder calling again waits like any other caller.
    std::unique_lock lk(FCriticalSection);
    for (;;) {
        if (!FLock) {
            FLock = true;
            return true;
        }
        // A timeout of 0 never runs out.
        if (timeout > 0 && Clock::now() >= deadline)
            return false;
        if (mainThread) {
            // The holder may be waiting for a blocking queued call to this thread.
            lk.unlock();
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
            lk.lock();
            // Short waits send the main thread back to processing events about once a millisecond.
            auto until = Clock::now() + std::chrono::milliseconds(1);
            if (timeout > 0)
                until = std::min(until, deadline);
            lockFreed_.wait_until(lk, until, [&] { return !FLock; });
        } else {
            // Other threads block on lockFreed_ and are counted in blocked_.
            ++blocked_;
            if (timeout > 0)
                lockFreed_.wait_until(lk, deadline, [&] { return !FLock; });
            else
                lockFreed_.wait(lk, [&] { return !FLock; });
            --blocked_;
        }
    }
}

void TSerial::Unlock() {
    {
        // Any thread may clear the flag; the waiters are woken after FCriticalSection is released.
        std::lock_guard lk(FCriticalSection);
        FLock = false;
    }
    lockFreed_.notify_all();
}

// ---------------------------------------------------------------------------------------------
// Traffic lines

void TSerial::LogLine(const QString& s) const {
    // Lines are built only when a sink is set and Debug is on.
    if (TrafficSink* sink = sink_.load(); sink && FDebug.load())
        sink->AddLine(s);
}

void TSerial::LogTimeOut(int askedMs) const {
    // With askedMs 500 this gives "TIMEOUT 500 ms".
    LogLine(QStringLiteral("TIMEOUT %1 ms").arg(askedMs));
}

void TSerial::LogIn(std::span<const std::uint8_t> frame) const {
    if (TrafficSink* sink = sink_.load(); sink && FDebug.load())
        sink->AddInLine(FrameHex(frame));
}

void TSerial::LogOut(std::span<const std::uint8_t> frame) const {
    if (TrafficSink* sink = sink_.load(); sink && FDebug.load())
        sink->AddOutLine(FrameHex(frame));
}
