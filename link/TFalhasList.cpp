/*
 * Stores reported faults in fixed slots filled in order. Each entry is either a packed numeric
 * code or a text fault with its own status and extra value. The accessors read fields byte by byte
 * from the packed code, with the lowest byte as the type; text entries answer from their stored
 * fields instead.
 */
#include "link/TFalhasList.h"

int TFalhasList::FreeSlot() {
    // Hands out slot fCount and advances it. Once all kSlots are taken it returns -1, and the
    // caller records the overflow.
    return fCount < kSlots ? fCount++ : -1;
}

void TFalhasList::Add(std::uint64_t Falha) {
    const int i = FreeSlot();
    if (i < 0) {
        fOverflow = true;
        return;
    }
    TFalha& f = Falhas[static_cast<std::size_t>(i)];
    f.codNum = Falha;
    f.codStr.clear();
    f.isText = false;
    f.flag = true;
}

void TFalhasList::Add(const QString& Falha, int Status, int Adicional) {
    const int i = FreeSlot();
    if (i < 0) {
        fOverflow = true;
        return;
    }
    TFalha& f = Falhas[static_cast<std::size_t>(i)];
    f.codNum = 0;
    f.codStr = Falha;
    f.Status = Status;
    f.MsgAdicional = Adicional;
    f.isText = true;
    f.flag = true;
}

void TFalhasList::Clear() {
    for (int i = 0; i < kSlots; ++i)
        Falhas[static_cast<std::size_t>(i)] = TFalha{};
    fCount = 0;
    fOverflow = false;
}

int TFalhasList::Count() const {
    return fCount;
}

const TFalha* TFalhasList::Entry(int i) const {
    if (i < 0 || i >= kEntries)
        return nullptr;
    return &Falhas[static_cast<std::size_t>(i)];
}

std::uint8_t TFalhasList::CodeByte(int i, int k) const {
    const TFalha* f = Entry(i);
    // Returns byte k of the packed code, counting from the lowest: code 0x0304 gives 0x04 for k =
    // 0 and 0x03 for k = 1. An index outside the array gives 0.
    return f == nullptr ? 0 : static_cast<std::uint8_t>((f->codNum >> (8 * k)) & 0xFF);
}

int TFalhasList::Tipo(int i) const {
    const TFalha* f = Entry(i);
    if (f != nullptr && f->isText)
        return 99;
    return CodeByte(i, 0);
}

int TFalhasList::codigo(int i) const {
    const TFalha* f = Entry(i);
    if (f == nullptr || f->isText)
        return 0;
    // Type 0 keeps only the low 7 bits of byte 2. With byte 1 = 2 and byte 2 = 0x85 that gives
    // 2*128 + 5 = 261; any other type gives 2*256 + 0x85 = 645.
    if (CodeByte(i, 0) == 0)
        return CodeByte(i, 1) * 128 + (CodeByte(i, 2) & 0x7F);
    return CodeByte(i, 1) * 256 + CodeByte(i, 2);
}

int TFalhasList::Estado(int i) const {
    const TFalha* f = Entry(i);
    if (f != nullptr && f->isText)
        return f->Status;
    return CodeByte(i, 3) >> 4;
}

int TFalhasList::MsgAdicional(int i) const {
    const TFalha* f = Entry(i);
    if (f != nullptr && f->isText)
        return f->MsgAdicional;
    return CodeByte(i, 4);
}

bool TFalhasList::Reservado(int i) const {
    return (CodeByte(i, 3) & 0x01) != 0;
}

bool TFalhasList::Status(int i) const {
    return (CodeByte(i, 2) & 0x80) == 0;
}

QString TFalhasList::PCBU(int i) const {
    static const char16_t* const kLetters[8] = {u"", u"P", u"C", u"B", u"U", u"S", u"", u""};
    // Bits 1 to 3 of byte 3 pick the letter, and groups 0, 6 and 7 give none. For example, byte 3
    // = 0x04 is group 2, so with bytes 2 and 4 equal to 0x12 and 0x34 the result is "C1234".
    const int group = (CodeByte(i, 3) & 0x0E) >> 1;
    return QString::fromUtf16(kLetters[group]) +
           QString::asprintf("%2.2X%2.2X", CodeByte(i, 2), CodeByte(i, 4));
}
