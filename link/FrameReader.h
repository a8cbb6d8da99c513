#pragma once

// Bounded view of one received frame: bytes outside the frame read as 0, so no answer field can
// reach past what was received, whatever its count bytes announce.

#include <cstddef>
#include <cstdint>
#include <span>

class FrameReader {
public:
    // `size` is the number of bytes actually received (at most the frame's L + 3 are used).
    FrameReader(const std::uint8_t* buf, std::size_t size)
        : fBuf(buf), fL(size > 0 ? buf[0] : 0),
          fEnd(size < std::size_t{fL} + 1 ? size : std::size_t{fL} + 1) {}

    // L: the command byte and the payload are bytes 1 to L.
    int L() const { return fL; }
    // Byte k of the frame when it is the length, command or payload byte and was received; else 0.
    std::uint8_t Byte(int k) const {
        return k >= 0 && static_cast<std::size_t>(k) < fEnd ? fBuf[k] : 0;
    }
    // Big-endian 16-bit number of bytes k and k + 1.
    std::uint16_t Word(int k) const {
        return static_cast<std::uint16_t>((Byte(k) << 8) | Byte(k + 1));
    }
    // Bytes first to last (inclusive), cut to the bytes received up to L.
    std::span<const std::uint8_t> Bytes(int first, int last) const {
        last = last < static_cast<int>(fEnd) ? last : static_cast<int>(fEnd) - 1;
        if (first < 0 || first > last)
            return {};
        return {fBuf + first, static_cast<std::size_t>(last - first + 1)};
    }

private:
    const std::uint8_t* fBuf;
    std::uint8_t fL;
    std::size_t fEnd;
};
