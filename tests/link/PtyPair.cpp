/*
 * Gives tests a pseudo-terminal pair: the test keeps the master side to play the device, while the
 * code under test opens the slave path. Send and Receive move raw bytes through the master.
 * MakeFrame and Concat build the byte streams to send, each frame laid out as length, command,
 * payload and a two-byte checksum, high byte first.
 */
#include "tests/link/PtyPair.h"

#include "link/FrameFormat.h"

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

// If any step fails, master_ is left at -1 and slavePath_ is not set; it is set only once all the
// steps succeed.
PtyPair::PtyPair() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0)
        return;
    // grantpt and unlockpt must succeed before the slave side can be opened, and ptsname_r writes
    // the slave's path into name.
    char name[128] = {};
    if (grantpt(master_) != 0 || unlockpt(master_) != 0 ||
        ptsname_r(master_, name, sizeof name) != 0) {
        ::close(master_);
        master_ = -1;
        return;
    }
    slavePath_ = QString::fromLocal8Bit(name);
}

PtyPair::~PtyPair() {
    CloseMaster();
}

void PtyPair::Send(const TBufferCom& bytes) {
    std::size_t done = 0;
    // write may take only part of the buffer, so the loop repeats until everything is written and
    // stops on an error or a zero return.
    while (done < bytes.size()) {
        const ssize_t n = ::write(master_, bytes.data() + done, bytes.size() - done);
        if (n <= 0)
            return;
        done += static_cast<std::size_t>(n);
    }
}

TBufferCom PtyPair::Receive(std::size_t n, int timeoutMs) {
    TBufferCom out;
    // One deadline covers the whole call: each poll waits only for the time left, so Receive
    // returns after about timeoutMs at most, with fewer than n bytes if they did not arrive.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p{master_, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        std::uint8_t buf[512];
        // It reads no more than is still needed, so bytes beyond n stay in the pty for the next
        // call.
        const ssize_t r = ::read(master_, buf, std::min(sizeof buf, n - out.size()));
        if (r <= 0)
            break;
        out.insert(out.end(), buf, buf + r);
    }
    return out;
}

void PtyPair::CloseMaster() {
    if (master_ >= 0)
        ::close(master_);
    // Resetting to -1 makes a second call do nothing, such as the destructor's call after an
    // explicit close.
    master_ = -1;
}

TBufferCom MakeFrame(std::uint8_t cmd, const TBufferCom& payload) {
    // The length byte counts the command plus the payload, so cmd 0x55 with payload {0x31} starts
    // 02 55 31. The checksum covers those bytes and is appended high byte first.
    TBufferCom f{static_cast<std::uint8_t>(payload.size() + 1), cmd};
    f.insert(f.end(), payload.begin(), payload.end());
    const std::uint16_t cks = frameformat::Checksum(f);
    f.push_back(static_cast<std::uint8_t>(cks >> 8));
    f.push_back(static_cast<std::uint8_t>(cks & 0xFF));
    return f;
}

TBufferCom Concat(std::initializer_list<TBufferCom> parts) {
    TBufferCom out;
    for (const TBufferCom& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}
