/*
 * Renders byte buffers as upper-case hexadecimal pairs for the traffic monitor, each pair followed
 * by a blank.
 */
#include "link/TrafficSink.h"

#include <algorithm>

QString HexPairs(std::span<const std::uint8_t> bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    QString s;
    s.reserve(static_cast<qsizetype>(bytes.size() * 3));
    for (std::uint8_t b : bytes) {
        s.append(QLatin1Char(kDigits[b >> 4]));
        s.append(QLatin1Char(kDigits[b & 0x0F]));
        s.append(QLatin1Char(' '));
    }
    return s;
}

QString FrameHex(std::span<const std::uint8_t> bytes) {
    if (bytes.empty())
        return {};
    // The first byte is the length. A first byte of 0x02 prints 5 bytes, and a shorter buffer is
    // printed whole.
    const std::size_t announced = std::size_t{bytes[0]} + 3;
    return HexPairs(bytes.first(std::min(announced, bytes.size())));
}
