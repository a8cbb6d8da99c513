#pragma once

// Test helpers that write frames by hand, independent of the codec under test.

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

namespace testframes {

using Bytes = std::vector<std::uint8_t>;

// Appends the checksum to bytes that already start with the length byte.
inline Bytes WithChecksum(Bytes b) {
    unsigned sum = 0;
    for (std::uint8_t x : b)
        sum += x;
    const unsigned cks = (0x10000u - (sum & 0xFFFFu)) & 0xFFFFu;
    b.push_back(static_cast<std::uint8_t>(cks >> 8));
    b.push_back(static_cast<std::uint8_t>(cks & 0xFF));
    return b;
}

// A whole frame: L, cmd, payload, checksum.
inline Bytes Frame(std::uint8_t cmd, const Bytes& payload = {}) {
    Bytes b{static_cast<std::uint8_t>(payload.size() + 1), cmd};
    b.insert(b.end(), payload.begin(), payload.end());
    return WithChecksum(b);
}

inline Bytes Concat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Ascii(const char* s) {
    Bytes b;
    for (; *s != 0; ++s)
        b.push_back(static_cast<std::uint8_t>(*s));
    return b;
}

inline QString Hex(const Bytes& b) {
    QString s;
    for (std::uint8_t x : b)
        s += QString::asprintf("%02X ", x);
    return s.trimmed();
}

} // namespace testframes
