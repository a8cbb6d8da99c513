// The 51-byte recording configuration, byte for byte.

#include "recorder/io/RecordingConfigBuilder.h"

#include <gtest/gtest.h>

#include <QByteArray>

#include <string>

namespace {

// Hex digits with blanks between fields, for readable golden records.
RecordingConfigBytes Hex(const char* text) {
    // Drops the blanks between fields and decodes the rest as pairs of hex digits.
    const QByteArray bytes = QByteArray::fromHex(QByteArray(text).replace(' ', ""));
    RecordingConfigBytes out{};
    // A golden string of the wrong length fails here, and the copy stops at the shorter of the
    // two, so a typo shows as a size mismatch.
    EXPECT_EQ(bytes.size(), static_cast<qsizetype>(out.size())) << text;
    for (qsizetype i = 0; i < bytes.size() && i < static_cast<qsizetype>(out.size()); ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(bytes[i]);
    return out;
}

TInfoAdicional Question(std::int32_t code, std::uint8_t answer) {
    TInfoAdicional q;
    q.codigo_info = code;
    q.Res = answer;
    return q;
}

// The shared input: system 310 is 0x0136 and model 700 is 0x02BC, the first and last fields of
// each golden record, and parameters 12, 13 and 5 give 000C 000D 0005.
RecordingConfigInput Base() {
    RecordingConfigInput in;
    in.system = 310;
    in.model = 700;
    in.codigoModeloDiag = 0x1234;
    in.progMultiplex = QStringLiteral("0A1B2C3D4E5F");
    in.params = {12, 13, 5};
    return in;
}

// Eight three-byte answer slots, all 0xFF when neither a year nor a question is given.
const char* const kNoAnswers = "FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF";

struct GoldenCase {
    const char* name;
    RecordingConfigInput input;
    std::string expected;
};

// The goldens lay out 2 bytes of system, 2 of diagnosis model code, 5 of programming, eight 2-byte
// parameter slots (FFFF when empty), eight 3-byte answer slots and 2 of model: 2+2+5+16+24+2 = 51.
TEST(RecordingConfigBuilderTest, BuildsGoldenRecords) {
    std::vector<GoldenCase> cases;
    cases.push_back({"three parameters leave five slots empty", Base(),
                     std::string("0136 1234 1B2C3D4E5F "
                                 "000C 000D 0005 FFFF FFFF FFFF FFFF FFFF ") +
                         kNoAnswers + " 02BC"});
    {
        RecordingConfigInput in = Base();
        in.params = {1, 2, 3, 4, 5, 6, 0x0102, 0xFFFE};
        // Characters 3 to 12, "abcdef0123", decode to AB CD EF 01 23, so lower-case digits are
        // accepted.
        in.progMultiplex = QStringLiteral("zzabcdef0123"); // first pair is never sent
        cases.push_back({"eight parameters fill every slot", in,
                         std::string("0136 1234 ABCDEF0123 "
                                     "0001 0002 0003 0004 0005 0006 0102 FFFE ") +
                             kNoAnswers + " 02BC"});
    }
    {
        RecordingConfigInput in = Base();
        in.system = 525;
        // Year 2017 is 0x07E1 and fills the first answer slot as 43 07E1. Each question then takes
        // the low byte of its code followed by its answer as two bytes, so code 0x0102 with answer
        // 0x22 becomes 02 0022.
        in.year = 2017;
        in.answers = {Question(1, 0x11), Question(0x0102, 0x22)};
        cases.push_back({"year then questions in order", in,
                         "020D 1234 1B2C3D4E5F 000C 000D 0005 FFFF FFFF FFFF FFFF FFFF "
                         "4307E1 010011 020022 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF 02BC"});
    }
    {
        RecordingConfigInput in = Base();
        in.answers = {Question(7, 0)};
        cases.push_back({"questions without a year start at slot 0", in,
                         "0136 1234 1B2C3D4E5F 000C 000D 0005 FFFF FFFF FFFF FFFF FFFF "
                         "070000 FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF FFFFFF 02BC"});
    }
    {
        RecordingConfigInput in = Base();
        in.model = 0xABCD;
        // Codes 1 to 8 with answers 0xA1 to 0xA8 fill all 24 answer bytes. The model 0xABCD still
        // closes the record, so the answers stop short of the last field.
        for (int i = 1; i <= 8; ++i)
            in.answers.push_back(Question(i, static_cast<std::uint8_t>(0xA0 + i)));
        cases.push_back({"eight answers leave the model code intact", in,
                         "0136 1234 1B2C3D4E5F 000C 000D 0005 FFFF FFFF FFFF FFFF FFFF "
                         "0100A1 0200A2 0300A3 0400A4 0500A5 0600A6 0700A7 0800A8 ABCD"});
    }
    // Characters 3 to 12 are read: eleven give the last byte from their one last digit, and
    // anything past the twelfth is not read.
    for (const auto& [prog, bytes] : std::vector<std::pair<const char*, const char*>>{
             {"0A1B2C3D4E5", "1B2C3D4E05"},
             {"0A1B2C3D4Ef", "1B2C3D4E0F"},
             {"0A1B2C3D4E5F6", "1B2C3D4E5F"},
             {"0A1B2C3D4E5F-not read", "1B2C3D4E5F"},
         }) {
        // Each case changes only the programming string: eleven characters "0A1B2C3D4E5" give 1B
        // 2C 3D 4E from pairs, then 05 from the lone '5'.
        RecordingConfigInput in = Base();
        in.progMultiplex = QString::fromLatin1(prog);
        cases.push_back({prog, in,
                         std::string("0136 1234 ") + bytes +
                             " 000C 000D 0005 FFFF FFFF FFFF FFFF FFFF " + kNoAnswers + " 02BC"});
    }
    for (const GoldenCase& c : cases) {
        const RecordingConfigBuild built = BuildRecordingConfig(c.input);
        ASSERT_TRUE(built.bytes.has_value()) << c.name;
        EXPECT_EQ(*built.bytes, Hex(c.expected.c_str())) << c.name;
    }
}

// Each change must yield no bytes and the named refusal.
TEST(RecordingConfigBuilderTest, RefusesWhatCannotBeRecorded) {
    struct Case {
        const char* name;
        std::function<void(RecordingConfigInput&)> change;
        ConfigRefusal refusal;
    };
    const Case cases[] = {
        {"nothing ticked", [](auto& in) { in.params.clear(); }, ConfigRefusal::NoParameters},
        {"nine ticked", [](auto& in) { in.params = {1, 2, 3, 4, 5, 6, 7, 8, 9}; },
         ConfigRefusal::TooManyParameters},
        {"ten characters", [](auto& in) { in.progMultiplex = QStringLiteral("0A1B2C3D4E"); },
         ConfigRefusal::BadProgramming},
        {"eleven characters, not hex in position 11",
         [](auto& in) { in.progMultiplex = QStringLiteral("0A1B2C3D4EG"); },
         ConfigRefusal::BadProgramming},
        {"not hex in position 3",
         [](auto& in) { in.progMultiplex = QStringLiteral("0AGB2C3D4E5F"); },
         ConfigRefusal::BadProgramming},
        {"not hex in position 12",
         [](auto& in) { in.progMultiplex = QStringLiteral("0A1B2C3D4E5 "); },
         ConfigRefusal::BadProgramming},
        {"year and eight questions",
         [](auto& in) {
             // The year takes one of the eight answer slots, which leaves seven for eight
             // questions.
             in.year = 2017;
             in.answers.assign(8, Question(1, 1));
         },
         ConfigRefusal::TooManyAnswers},
        {"nine questions", [](auto& in) { in.answers.assign(9, Question(1, 1)); },
         ConfigRefusal::TooManyAnswers},
        {"parameter code that marks an empty slot",
         [](auto& in) {
             // 0xFFFF is the value the record uses for an empty parameter slot.
             in.params = {12, 0xFFFF};
         },
         ConfigRefusal::CodeOutOfRange},
        {"parameter code beyond 16 bits", [](auto& in) { in.params = {0x10000}; },
         ConfigRefusal::CodeOutOfRange},
        {"negative parameter code", [](auto& in) { in.params = {-1}; },
         ConfigRefusal::CodeOutOfRange},
        {"system beyond 16 bits", [](auto& in) { in.system = 70000; },
         ConfigRefusal::CodeOutOfRange},
        {"five-digit year", [](auto& in) { in.year = 70000; }, ConfigRefusal::CodeOutOfRange},
    };
    // Each case starts from Base, so the one change is the only difference from a record that
    // builds.
    for (const Case& c : cases) {
        RecordingConfigInput in = Base();
        c.change(in);
        const RecordingConfigBuild built = BuildRecordingConfig(in);
        EXPECT_FALSE(built.bytes.has_value()) << c.name;
        EXPECT_EQ(built.refusal, c.refusal) << c.name;
    }
}

// Button 1 gives btn1cod's low byte (0x1FF becomes 0xFF); button 2, and also 0, gives btn2cod,
// which is 0 when the catalogue gave no second option.
TEST(RecordingConfigBuilderTest, AnswerByteIsTheLowByteOfTheChosenOption) {
    TInfoAdicional twoOptions;
    twoOptions.btn1cod = 0x1FF;
    twoOptions.btn2cod = 2;
    TInfoAdicional oneOption; // the catalogue gave no second option: code 0
    oneOption.btn1cod = 5;
    struct Case {
        const TInfoAdicional& info;
        int pressed;
        std::uint8_t expected;
    };
    const Case cases[] = {
        {twoOptions, 1, 0xFF}, {twoOptions, 2, 2}, {twoOptions, 0, 2},
        {oneOption, 1, 5},     {oneOption, 2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AnswerByte(c.info, c.pressed), c.expected) << "button " << c.pressed;
}

} // namespace
