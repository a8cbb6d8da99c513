/*
 * Buffers the bytes written to the simulated device and cuts them into frames using the length
 * byte each frame starts with. Feed appends bytes and Next returns one chunk at a time.
 * FlushPartial ends a stalled frame, and TakeRaw removes unframed file data, so the caller chooses
 * which of these reads applies to the next bytes.
 */
#include "sim/FrameSplitter.h"

#include <algorithm>

namespace sim {

void FrameSplitter::Feed(std::span<const std::uint8_t> bytes) {
    buf_.insert(buf_.end(), bytes.begin(), bytes.end());
}

std::optional<ReceivedChunk> FrameSplitter::Next() {
    if (buf_.empty())
        return std::nullopt;
    // A zero cannot start a frame, so it is dropped on its own and the next byte is tried as a
    // start.
    if (buf_.front() == 0) {
        buf_.pop_front();
        return ReceivedChunk{ReceivedChunk::Kind::StrayByte, Bytes{0}};
    }
    // A length byte L means L+3 bytes in all: L=4 needs 7 bytes held before anything is returned.
    const std::size_t total = std::size_t{buf_.front()} + 3;
    if (buf_.size() < total)
        return std::nullopt;
    Bytes frame(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(total));
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(total));
    const auto kind =
        IsGoodFrame(frame) ? ReceivedChunk::Kind::Frame : ReceivedChunk::Kind::BadChecksum;
    return ReceivedChunk{kind, std::move(frame)};
}

std::optional<ReceivedChunk> FrameSplitter::FlushPartial() {
    if (buf_.empty())
        return std::nullopt;
    ReceivedChunk chunk{ReceivedChunk::Kind::HalfFrame, Bytes(buf_.begin(), buf_.end())};
    buf_.clear();
    return chunk;
}

Bytes FrameSplitter::TakeRaw(std::size_t n) {
    // Returns fewer than n bytes when less is buffered.
    const std::size_t take = std::min(n, buf_.size());
    Bytes out(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(take));
    buf_.erase(buf_.begin(), buf_.begin() + static_cast<std::ptrdiff_t>(take));
    return out;
}

} // namespace sim
