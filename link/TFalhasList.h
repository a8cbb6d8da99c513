#pragma once

// The fault codes the scanner reported, in the order received.

#include <QString>
#include <array>
#include <cstdint>

struct TFalha {
    // Packed fault code, c0 in the lowest byte; 0 for a text fault.
    std::uint64_t codNum = 0;
    QString codStr;
    std::int32_t Status = 0;
    std::int32_t MsgAdicional = 0;
    bool flag = false;
    // A text fault (answer 0x16); a numeric fault may well have a packed code of 0.
    bool isText = false;
};

class TFalhasList {
public:
    static constexpr int kEntries = 1025;
    static constexpr int kSlots = 1024;

    // Beyond kSlots entries further faults are dropped and Overflow() becomes true.
    void Add(std::uint64_t Falha);
    void Add(const QString& Falha, int Status, int Adicional);
    void Clear();
    int Count() const;
    bool Overflow() const { return fOverflow; }

    // Fields of entry i (0 <= i < kEntries); an index outside gives the values of an empty entry.
    int Tipo(int i) const;
    int codigo(int i) const;
    int Estado(int i) const;
    int MsgAdicional(int i) const;
    bool Reservado(int i) const;
    bool Status(int i) const;
    QString PCBU(int i) const;

    std::array<TFalha, kEntries> Falhas{};

private:
    int FreeSlot();
    std::uint8_t CodeByte(int i, int k) const;
    const TFalha* Entry(int i) const;

    // Entries are taken in order and only Clear frees them, so the used ones are a prefix.
    int fCount = 0;
    bool fOverflow = false;
};
