#pragma once

// Builds the 51-byte recording configuration the scanner records by: system, diagnosis model,
// adapter programming, the ticked parameters, the answers to the system's questions and the
// vehicle year, and the model. A pure function: the bytes, or why they cannot be built.

#include "recorder/RecordingConfig.h"

#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// One extra question of a programming run.
struct TInfoAdicional {
    std::int32_t codigo_info = 0;
    std::uint8_t Res = 0;
    QString MSG;
    QString btn1msg;
    std::int32_t btn1cod = 0;
    QString btn2msg;
    std::int32_t btn2cod = 0;
};

struct RecordingConfigInput {
    int system = 0;
    int model = 0;
    std::uint16_t codigoModeloDiag = 0;
    QString progMultiplex;
    QList<int> params; // codes of the ticked parameters, in list order
    std::optional<int> year;
    std::vector<TInfoAdicional> answers;
};

enum class ConfigRefusal {
    None,
    NoParameters,
    TooManyParameters,
    BadProgramming, // fewer than 11 characters, or not hexadecimal in positions 3 to 12
    TooManyAnswers, // year and questions need more slots than the record has
    CodeOutOfRange, // a system, model, parameter code or year that does not fit its field
};

using RecordingConfigBytes = std::array<std::uint8_t, RecordingConfig::kSize>;

struct RecordingConfigBuild {
    std::optional<RecordingConfigBytes> bytes;
    ConfigRefusal refusal = ConfigRefusal::None;
};

// Offsets inside the record.
namespace configlayout {
inline constexpr std::size_t kSystem = 0;
inline constexpr std::size_t kDiagModel = 2;
inline constexpr std::size_t kProgramming = 4;
inline constexpr std::size_t kProgrammingBytes = 5;
inline constexpr std::size_t kParams = 9;
inline constexpr std::size_t kAnswers = 25;
inline constexpr std::size_t kAnswerSlots = 8;
inline constexpr std::size_t kAnswerSlotSize = 3;
inline constexpr std::size_t kModel = 49;
inline constexpr std::uint8_t kYearCode = 0x43; // 'C'
} // namespace configlayout

// The slots a run needs: one for the year when asked, one per question.
int AnswerSlotsNeeded(bool yearAsked, std::size_t questions);
bool AnswerSlotsFit(bool yearAsked, std::size_t questions);

// At least 11 characters, those in positions 3 to 12 (3 to 11 of an eleven-character string)
// hexadecimal digits; characters past the twelfth are not read.
bool ValidProgrammingString(const QString& progMultiplex);

// The answer byte of a question: the low byte of the chosen option's code (button 1, else 2).
std::uint8_t AnswerByte(const TInfoAdicional& info, int buttonPressed);

// Systems whose recording needs the vehicle's year.
bool SystemAsksYear(int system);

RecordingConfigBuild BuildRecordingConfig(const RecordingConfigInput& input);
