/*
 * Keeps one fixed array of entries for streamed parameter values, filled by Add and emptied by
 * Clear, ClearAll or TakeValues between value frames. Add reuses a code's entry, else the first
 * free one below fUsedEnd, else the entry at fUsedEnd, so fUsedEnd bounds every scan. A format
 * 0x6F entry gathers text over several calls and survives Clear. Readers find an entry by code
 * with IndexOf and convert it through ResultAsDouble or ResultAsString, which choose a rendering
 * by the entry's format byte.
 */
#include "link/TPIDResultList.h"

#include "link/Windows1252.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

constexpr std::uint8_t kFormatText = 0x6F;
// A text that never gets a new first chunk stops growing here.
constexpr qsizetype kMaxTextLength = 1024;

// Value already holds the received bytes reversed, so Value[0] becomes the low byte: received 3F
// 80 00 00 is stored as 00 00 80 3F, which gives the word 0x3F800000 and the single 1.0.
float AsSingle(const TPIDResult& e) {
    const std::uint32_t word = std::uint32_t{e.Value[0]} | (std::uint32_t{e.Value[1]} << 8) |
                               (std::uint32_t{e.Value[2]} << 16) |
                               (std::uint32_t{e.Value[3]} << 24);
    return std::bit_cast<float>(word);
}

// Truncates towards zero; NaN gives 0 and values beyond the int range give its nearest limit.
int TruncateToInt(double v) {
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Two upper-case hex digits, zero-padded: 0x0A gives "0A".
QString Hex2(std::uint8_t b) {
    return QString::number(b, 16).rightJustified(2, u'0').toUpper();
}

} // namespace

TPIDResultList::TPIDResultList() {
    Clear();
}

void TPIDResultList::Add(int PID, std::uint8_t formatacao,
                         const std::array<std::uint8_t, 4>& Value) {
    // The code's entry in use comes first, ahead of any earlier free slot, so that one code never
    // holds two entries; otherwise the first free slot. Entries from fUsedEnd on are all free.
    int slot = -1;
    int firstFree = -1;
    for (int i = 0; i < fUsedEnd; ++i) {
        const TPIDResult& e = PIDS[static_cast<std::size_t>(i)];
        if (e.isUsed == 0) {
            if (firstFree < 0)
                firstFree = i;
        } else if (e.codigo == PID) {
            slot = i;
            break;
        }
    }
    if (slot < 0)
        slot = firstFree >= 0 ? firstFree : (fUsedEnd < kSlots ? fUsedEnd : -1);
    if (slot < 0) {
        ++fDropped;
        return;
    }
    TPIDResult& e = PIDS[static_cast<std::size_t>(slot)];
    // A slot taking a new code starts with no text or status; the same code keeps them, so its
    // text chunks keep appending.
    if (e.codigo != PID) {
        e.ValueStr.clear();
        e.NewValueStr = false;
        e.UltimoStatus = 0;
        e.UltimoStatusStr.clear();
    }
    e.codigo = PID;
    e.Formato = formatacao;
    e.isUsed = 1;
    fUsedEnd = std::max(fUsedEnd, slot + 1);
    if (formatacao == kFormatText) {
        // A Value[3] of 0xFF marks a first chunk, and the text restarts with the three bytes
        // before it. Later chunks append all four bytes and set NewValueStr until the text reaches
        // kMaxTextLength.
        if (Value[3] == 0xFF) {
            e.ValueStr.clear();
            e.NewValueStr = false;
            for (int k = 0; k < 3; ++k)
                e.ValueStr.append(Windows1252Char(Value[static_cast<std::size_t>(k)]));
        } else if (e.ValueStr.size() < kMaxTextLength) {
            for (std::uint8_t b : Value)
                e.ValueStr.append(Windows1252Char(b));
            e.NewValueStr = true;
        }
    } else {
        // Stored reversed so that AsSingle reads the big-endian number as it was sent.
        e.Value = {Value[3], Value[2], Value[1], Value[0]};
    }
}

// Matches on the code alone, not isUsed, so an entry freed by Clear still answers with its last
// value; -1 when no entry holds the code.
int TPIDResultList::IndexOf(int PID) const {
    for (int i = 0; i < kEntries; ++i) {
        if (PIDS[static_cast<std::size_t>(i)].codigo == PID)
            return i;
    }
    return -1;
}

double ResultAsDouble(const TPIDResult& e) {
    return static_cast<double>(AsSingle(e));
}

QString ResultAsString(const TPIDResult& e) {
    switch (e.Formato) {
    // Shows the first three stored bytes as Windows-1252 characters.
    case 0x60: {
        QString s;
        for (int k = 0; k < 3; ++k)
            s.append(Windows1252Char(e.Value[static_cast<std::size_t>(k)]));
        return s;
    }
    case kFormatText:
        return e.ValueStr;
    // Each stored byte as two hex digits, in stored order.
    case 0x8E: {
        QString s;
        for (std::uint8_t b : e.Value)
            s.append(Hex2(b));
        return s;
    }
    // The single, taken as seconds, becomes h:mm:ss: 3725 gives "1:02:05".
    case 0x91: {
        const int s = TruncateToInt(static_cast<double>(AsSingle(e)));
        return QString::asprintf("%d:%2.2d:%2.2d", s / 3600, s % 3600 / 60, s % 60);
    }
    // The bits of Value[0] from lowest to highest, between "8-" and "-1": 0x05 gives
    // "8-10100000-1".
    case 0x93: {
        QString s = QStringLiteral("8-");
        for (int bit = 0; bit < 8; ++bit)
            s.append((e.Value[0] >> bit) & 1 ? u'1' : u'0');
        s.append(QStringLiteral("-1"));
        return s;
    }
    // Any other format renders as an empty string.
    default:
        return {};
    }
}

// A code with no entry reads as 0, and AsInteger then as 0 too.
double TPIDResultList::AsDouble(int PID) const {
    const int i = IndexOf(PID);
    return i < 0 ? 0.0 : ResultAsDouble(PIDS[static_cast<std::size_t>(i)]);
}

int TPIDResultList::AsInteger(int PID) const {
    return TruncateToInt(AsDouble(PID));
}

QString TPIDResultList::AsString(int PID) const {
    const int i = IndexOf(PID);
    return i < 0 ? QString() : ResultAsString(PIDS[static_cast<std::size_t>(i)]);
}

void TPIDResultList::Clear() {
    // Entries from fUsedEnd on are already free. A text keeps its entry until the code's next
    // first chunk, so that a text spread over several value frames arrives whole.
    const int end = fUsedEnd;
    fUsedEnd = 0;
    for (int i = 0; i < end; ++i) {
        TPIDResult& e = PIDS[static_cast<std::size_t>(i)];
        if (e.Formato != kFormatText)
            e.isUsed = 0;
        // fUsedEnd is rebuilt as one past the last text entry kept: with 8 entries in use and
        // texts at 2 and 5, it ends at 6.
        if (e.isUsed != 0)
            fUsedEnd = i + 1;
    }
}

// Unlike Clear, this drops texts too and sets fUsedEnd to 0 directly. Dropped and the status
// fields are left as they are.
void TPIDResultList::ClearAll() {
    for (TPIDResult& e : PIDS) {
        e.isUsed = 0;
        e.ValueStr.clear();
        e.NewValueStr = false;
    }
    fUsedEnd = 0;
}

// Copies are taken before Clear, so a kept text is handed over on every call until its code's next
// first chunk.
std::vector<TPIDResult> TPIDResultList::TakeValues() {
    std::vector<TPIDResult> values;
    for (int i = 0; i < fUsedEnd; ++i) {
        const TPIDResult& e = PIDS[static_cast<std::size_t>(i)];
        if (e.isUsed != 0)
            values.push_back(e);
    }
    Clear();
    return values;
}

// The length of the leading run of used entries: with entries 0 to 2 used and 3 free, this is 3,
// even when later entries are used.
int TPIDResultList::Count() const {
    for (int i = 0; i < fUsedEnd; ++i) {
        if (PIDS[static_cast<std::size_t>(i)].isUsed == 0)
            return i;
    }
    return fUsedEnd;
}
