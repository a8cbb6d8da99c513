#pragma once

// The latest value of every parameter the scanner streamed (answer 0x35), keyed by parameter code.

#include <QString>
#include <array>
#include <cstdint>
#include <vector>

struct TPIDResult {
    std::int32_t isUsed = 0;
    std::int32_t codigo = 0;
    std::uint8_t Formato = 0;
    // The bytes received in reverse order: read as a little-endian word or an IEEE single they
    // give the big-endian number sent. Format 0x6F keeps its text in ValueStr instead.
    std::array<std::uint8_t, 4> Value{};
    QString ValueStr;
    bool NewValueStr = false;
    // Kept for the caller; reset only when another code takes the slot.
    std::int32_t UltimoStatus = 0;
    QString UltimoStatusStr;
};

// One entry read as a number (an IEEE single) or as the text of its format.
double ResultAsDouble(const TPIDResult& e);
QString ResultAsString(const TPIDResult& e);

class TPIDResultList {
public:
    static constexpr int kEntries = 1025;
    // Entries a value can be stored in; Count never goes past this either.
    static constexpr int kSlots = 1024;

    TPIDResultList();

    // Stores a value; `Value` holds the 4 bytes in the order received. A value for which no slot
    // is free is dropped and counted in Dropped().
    void Add(int PID, std::uint8_t formatacao, const std::array<std::uint8_t, 4>& Value);
    int IndexOf(int PID) const;
    double AsDouble(int PID) const;
    int AsInteger(int PID) const;
    QString AsString(int PID) const;
    // Frees the entries for the next value frame; a 0x6F text keeps its entry until its code's
    // next first chunk.
    void Clear();
    // Frees every entry and empties the texts too: for the start and end of a stream, so that no
    // text of an earlier one is handed over again.
    void ClearAll();
    // The entries in use, in order, then Clear: what a receiving thread hands its screen.
    std::vector<TPIDResult> TakeValues();
    int Count() const;
    int Dropped() const { return fDropped; }
    // One past the last entry in use (entries before it may be free).
    int UsedEnd() const { return fUsedEnd; }

    std::array<TPIDResult, kEntries> PIDS{};

private:
    int fDropped = 0;
    // One past the last entry in use; every entry from here to kSlots is free.
    int fUsedEnd = 0;
};
