/*
 * Opens a pseudo-terminal slave by its path, puts it in raw mode and gives tests whole-buffer
 * writes and reads bounded by a deadline. The descriptor is owned and closed on destruction, and
 * copying is deleted so it is closed once. HungUp reports whether the latest Read stopped because
 * read returned zero or an error.
 */
#pragma once

// The program's side of the line in the simulator's own tests: plain POSIX calls on the slave.

#include "sim/SimFrame.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>

namespace simtest {

class PtyClient {
public:
    explicit PtyClient(const std::string& path) {
        // O_NOCTTY keeps the slave from becoming the test process's controlling terminal.
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd_ >= 0) {
            termios tio{};
            tcgetattr(fd_, &tio);
            // Raw mode turns off echo, line buffering and byte translation, so frames pass byte
            // for byte.
            cfmakeraw(&tio);
            tcsetattr(fd_, TCSANOW, &tio);
        }
    }
    ~PtyClient() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    PtyClient(const PtyClient&) = delete;
    PtyClient& operator=(const PtyClient&) = delete;

    bool IsOpen() const { return fd_ >= 0; }

    bool Write(const sim::Bytes& bytes) {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    // Reads until n bytes came, the line hung up, or the time-out passed.
    sim::Bytes Read(std::size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
        sim::Bytes out;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        // Reset on each call, so HungUp speaks only of the latest Read.
        hungUp_ = false;
        while (out.size() < n) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            // A poll that times out or is interrupted loops back, and the deadline check above
            // ends the wait.
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0)
                continue;
            std::uint8_t buf[4096];
            // Asks for no more than is still wanted, so bytes past n stay unread: with n 10 and 7
            // already in, at most 3 are read.
            const ssize_t got = ::read(fd_, buf, std::min(sizeof buf, n - out.size()));
            if (got <= 0) {
                hungUp_ = true;
                break;
            }
            out.insert(out.end(), buf, buf + got);
        }
        return out;
    }

    bool HungUp() const { return hungUp_; }

private:
    int fd_ = -1;
    bool hungUp_ = false;
};

} // namespace simtest
