/*
 * Checks a programming run's input and packs it into the recording configuration record. The
 * helper predicates (slot counting, programming-string check, answer byte, year systems) are also
 * available to callers. BuildRecordingConfig runs its checks in a fixed order and refuses with the
 * first failing reason. It then fills a record preset to 0xFF and writes big-endian words and
 * single bytes at the configlayout offsets.
 */
#include "recorder/io/RecordingConfigBuilder.h"

#include <algorithm>

namespace {

using namespace configlayout;

// Big-endian: 0x020B is stored as 0x02 then 0x0B.
void PutWord(RecordingConfigBytes& b, std::size_t at, std::uint16_t v) {
    b[at] = static_cast<std::uint8_t>(v >> 8);
    b[at + 1] = static_cast<std::uint8_t>(v & 0xFF);
}

bool Fits16(int v) {
    return v >= 0 && v <= 0xFFFF;
}

// The programming string's characters 3 to 12 are read; a shorter string needs 11 of them.
constexpr qsizetype kProgrammingMinChars = 11;
constexpr qsizetype kProgrammingMaxChars = 12;

int HexDigit(QChar c) {
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'A' && u <= u'F')
        return u - u'A' + 10;
    if (u >= u'a' && u <= u'f')
        return u - u'a' + 10;
    return -1;
}

} // namespace

int AnswerSlotsNeeded(bool yearAsked, std::size_t questions) {
    // The count is capped at 0xFFFF before the int cast, so a huge vector cannot overflow it. With
    // the year, 8 questions need 9 slots and do not fit kAnswerSlots.
    return (yearAsked ? 1 : 0) + static_cast<int>(std::min<std::size_t>(questions, 0xFFFF));
}

bool AnswerSlotsFit(bool yearAsked, std::size_t questions) {
    return AnswerSlotsNeeded(yearAsked, questions) <= static_cast<int>(kAnswerSlots);
}

bool ValidProgrammingString(const QString& progMultiplex) {
    if (progMultiplex.size() < kProgrammingMinChars)
        return false;
    // Indices 2 to 11 are zero-based, that is characters 3 to 12. An eleven-character string stops
    // at index 10.
    for (qsizetype i = 2; i < std::min<qsizetype>(progMultiplex.size(), kProgrammingMaxChars);
         ++i) {
        if (HexDigit(progMultiplex[i]) < 0)
            return false;
    }
    return true;
}

std::uint8_t AnswerByte(const TInfoAdicional& info, int buttonPressed) {
    // Any value other than 1 selects button 2.
    const std::int32_t code = buttonPressed == 1 ? info.btn1cod : info.btn2cod;
    // Only the low byte is kept: a code of 0x1A5 yields 0xA5.
    return static_cast<std::uint8_t>(static_cast<std::uint32_t>(code) & 0xFF);
}

bool SystemAsksYear(int system) {
    return system == 525 || system == 107;
}

RecordingConfigBuild BuildRecordingConfig(const RecordingConfigInput& input) {
    const auto refuse = [](ConfigRefusal r) { return RecordingConfigBuild{std::nullopt, r}; };
    if (input.params.isEmpty())
        return refuse(ConfigRefusal::NoParameters);
    if (input.params.size() > static_cast<qsizetype>(RecordingConfig::kSlots))
        return refuse(ConfigRefusal::TooManyParameters);
    if (!ValidProgrammingString(input.progMultiplex))
        return refuse(ConfigRefusal::BadProgramming);
    if (!AnswerSlotsFit(input.year.has_value(), input.answers.size()))
        return refuse(ConfigRefusal::TooManyAnswers);
    if (!Fits16(input.system) || !Fits16(input.model) || (input.year && !Fits16(*input.year)))
        return refuse(ConfigRefusal::CodeOutOfRange);
    // 0xFFFF marks an empty slot: a parameter with that code would be read back as none.
    for (int code : input.params) {
        if (!Fits16(code) || code == RecordingConfig::kEmptySlot)
            return refuse(ConfigRefusal::CodeOutOfRange);
    }

    RecordingConfigBytes b;
    // The 0xFF fill leaves every unused parameter and answer slot marked empty.
    b.fill(0xFF);
    PutWord(b, kSystem, static_cast<std::uint16_t>(input.system));
    PutWord(b, kDiagModel, input.codigoModeloDiag);
    // Each byte is read from a pair of characters; an eleven-character string has only one
    // left for the last byte, which is then that digit's value.
    const QString& prog = input.progMultiplex;
    for (std::size_t i = 0; i < kProgrammingBytes; ++i) {
        // Example: for i = 4, at = 10. With twelve characters, the characters at 10 and 11 make
        // the byte ("3F" gives 0x3F). With eleven, only index 10 exists and its digit alone is the
        // byte.
        const auto at = static_cast<qsizetype>(2 + 2 * i);
        const int high = HexDigit(prog[at]);
        b[kProgramming + i] = static_cast<std::uint8_t>(
            at + 1 < prog.size() ? high * 16 + HexDigit(prog[at + 1]) : high);
    }
    for (qsizetype i = 0; i < input.params.size(); ++i)
        PutWord(b, kParams + 2 * static_cast<std::size_t>(i),
                static_cast<std::uint16_t>(input.params[i]));
    std::size_t slot = kAnswers;
    if (input.year) {
        b[slot] = kYearCode;
        PutWord(b, slot + 1, static_cast<std::uint16_t>(*input.year));
        slot += kAnswerSlotSize;
    }
    for (const TInfoAdicional& info : input.answers) {
        // Each answer slot holds the question code's low byte, a zero byte, then the stored answer
        // Res.
        b[slot] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(info.codigo_info) & 0xFF);
        b[slot + 1] = 0x00;
        b[slot + 2] = info.Res;
        slot += kAnswerSlotSize;
    }
    PutWord(b, kModel, static_cast<std::uint16_t>(input.model));
    return {b, ConfigRefusal::None};
}
