#pragma once

// Cuts the bytes the program sends into frames and checks each one. Anything that is not a good
// frame is reported as such, so a test sees every malformed write.

#include "sim/SimFrame.h"

#include <cstddef>
#include <deque>
#include <optional>

namespace sim {

struct ReceivedChunk {
    enum class Kind {
        Frame,       // a whole frame with a right checksum
        BadChecksum, // a whole frame (L + 3 bytes) whose checksum is wrong; dropped whole
        StrayByte,   // a zero length byte: not the start of any frame; dropped alone
        HalfFrame,   // the start of a frame whose rest never came (see FlushPartial)
    };
    Kind kind;
    Bytes bytes;
};

class FrameSplitter {
public:
    void Feed(std::span<const std::uint8_t> bytes);

    // The next complete chunk, or nothing while a frame is still arriving.
    std::optional<ReceivedChunk> Next();

    // Bytes held that do not yet make a frame.
    std::size_t Pending() const { return buf_.size(); }

    // Ends a frame whose rest did not arrive in time: everything held is reported as a half frame.
    std::optional<ReceivedChunk> FlushPartial();

    // Takes up to n bytes as they stand (file data that follows a write request).
    Bytes TakeRaw(std::size_t n);

private:
    std::deque<std::uint8_t> buf_;
};

} // namespace sim
