// Feeds arbitrary bytes to the serial channel's frame extraction and resynchronisation, through
// the real channel: the bytes go into a pseudo-terminal whose other end TSerial holds open, its
// reader thread queues them, and ReadFrame takes frames out until it makes no more progress.
// Every frame it returns must be whole, have a good checksum and stand in the input, in order.
// The first input byte chooses the mode: bit 0 mends the checksum of each frame along the chain
// of length bytes, so that valid frames among the noise are reached.

#include "link/FrameFormat.h"
#include "link/TSerial.h"

#include <QString>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// More than a pseudo-terminal buffers, and many frames' worth.
constexpr std::size_t kMaxInput = 4096;

struct Channel {
    int master = -1;
    TSerial serial;

    Channel() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            std::abort();
        const char* slave = ptsname(master);
        if (slave == nullptr || !serial.Open(QString::fromLocal8Bit(slave)))
            std::abort();
    }
};

Channel& TheChannel() {
    static Channel* channel = new Channel; // lives for the whole run
    return *channel;
}

void MendChecksums(std::vector<std::uint8_t>& b) {
    std::size_t at = 0;
    while (at < b.size() && b[at] != 0) {
        const std::size_t length = std::size_t{b[at]} + 3;
        if (b.size() - at < length)
            return;
        const std::uint16_t cks = frameformat::Checksum({b.data() + at, length - 2});
        b[at + length - 2] = static_cast<std::uint8_t>(cks >> 8);
        b[at + length - 1] = static_cast<std::uint8_t>(cks & 0xFF);
        at += length;
    }
}

void WriteAll(int fd, const std::uint8_t* p, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            pollfd pfd{fd, POLLOUT, 0};
            ::poll(&pfd, 1, 100);
            continue;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > kMaxInput + 1)
        return 0;
    Channel& c = TheChannel();
    std::vector<std::uint8_t> input(data + 1, data + size);
    if ((data[0] & 1) != 0)
        MendChecksums(input);

    WriteAll(c.master, input.data(), input.size());
    // Every byte is in the channel's queue before the reads start, so that they do not depend on
    // the reader thread's timing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (static_cast<std::size_t>(c.serial.BytesIn()) < input.size() &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(50));

    auto from = input.begin();
    TBufferCom buf(frameformat::kReceiveBuffer);
    for (;;) {
        const int before = c.serial.BytesIn();
        if (before == 0)
            break;
        std::fill(buf.begin(), buf.end(), 0);
        if (!c.serial.ReadFrame(buf, 0, 0)) {
            if (c.serial.BytesIn() == before)
                break;
            continue;
        }
        const std::size_t length = frameformat::FrameLength(buf);
        if (length < frameformat::kMinFrame || length > buf.size() ||
            !frameformat::IsValidFrame({buf.data(), length}))
            std::abort();
        // Frames come out in input order and never overlap.
        const auto at = std::search(from, input.end(), buf.begin(), buf.begin() + length);
        if (at == input.end())
            std::abort();
        from = at + static_cast<std::ptrdiff_t>(length);
    }
    c.serial.Purge();
    return 0;
}
