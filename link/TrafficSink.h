#pragma once

// Where the serial channel sends its traffic lines while Debug is on. The three calls may come
// from any thread; an implementation must serialise them itself.

#include <QString>
#include <cstddef>
#include <cstdint>
#include <span>

class TrafficSink {
public:
    virtual ~TrafficSink() = default;
    // A channel event ("CLOSED", "PURGE", ...).
    virtual void AddLine(const QString& s) = 0;
    // A received frame as hexadecimal pairs.
    virtual void AddInLine(const QString& s) = 0;
    // A sent frame as hexadecimal pairs.
    virtual void AddOutLine(const QString& s) = 0;
};

// The bytes as "%0.2X " pairs ("02 55 11 FF 98 ").
QString HexPairs(std::span<const std::uint8_t> bytes);

// The frame at the start of bytes as hexadecimal pairs: as many bytes as its length byte
// announces plus 3, never more than bytes holds.
QString FrameHex(std::span<const std::uint8_t> bytes);
