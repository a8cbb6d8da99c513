/*
 * Checks how TPIDResultList stores and reads the four-byte values received for each code. The
 * format byte decides whether the bytes read as a number, a duration, characters, hex or bits, and
 * format 0x6F gathers text over several frames. Entries live in slots that Clear frees for reuse
 * while their last values stay readable. Texts keep their slots through Clear until ClearAll, and
 * TakeValues hands over the entries in use. A code already held is updated in its own slot, and a
 * new code with no free slot is counted in Dropped instead of being stored.
 */
#include "link/TPIDResultList.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

namespace {

using Value4 = std::array<std::uint8_t, 4>;

// One row of the format table: the bytes as received, and what AsDouble, AsInteger and AsString
// must return for them.
struct FormatCase {
    const char* name;
    std::uint8_t format;
    Value4 received;
    double asDouble; // NAN: expect NaN
    int asInteger;
    const char* asString;
};

// The numeric rows read the four bytes as a big-endian float, as their expected values show: 41 20
// 00 00 gives 10.0. Durations print whole seconds as hours:minutes:seconds, so 3725 is 1 h 2 min 5
// s, giving 1:02:05, and the clamped INT_MAX 2147483647 is 596523 h 14 min 7 s. Format 0x60 drops
// the first byte and reverses the other three, so X A B C gives CBA. Format 0x93 writes the last
// byte's bits lowest first, so 5 gives 10100000.
const FormatCase kFormats[] = {
    {"real_one_decimal", 0x21, {0x41, 0x20, 0x00, 0x00}, 10.0, 10, ""},
    {"real_lowest_format", 0x11, {0xC1, 0x20, 0x00, 0x00}, -10.0, -10, ""},
    {"real_highest_format", 0x55, {0x3F, 0xC0, 0x00, 0x00}, 1.5, 1, ""},
    {"integer_truncates_towards_zero", 0x81, {0xBF, 0xC0, 0x00, 0x00}, -1.5, -1, ""},
    {"integer_highest_format", 0x89, {0x47, 0x00, 0x00, 0x00}, 32768.0, 32768, ""},
    {"status_code_is_read_as_number", 0x8F, {0x40, 0x40, 0x00, 0x00}, 3.0, 3, ""},
    {"three_characters_last_received_first", 0x60, {'X', 'A', 'B', 'C'}, NAN, 0, "CBA"},
    {"three_characters_windows_1252", 0x60, {0x00, 0x80, 'e', 'f'}, NAN, 0, "fe€"},
    {"hex_of_bytes_reversed", 0x8E, {0x12, 0x34, 0x56, 0x78}, NAN, 0, "78563412"},
    {"duration", 0x91, {0x45, 0x68, 0xD0, 0x00}, 3725.0, 3725, "1:02:05"},
    {"duration_zero", 0x91, {0x00, 0x00, 0x00, 0x00}, 0.0, 0, "0:00:00"},
    {"duration_of_nan", 0x91, {0x7F, 0xC0, 0x00, 0x00}, NAN, 0, "0:00:00"},
    {"bits_of_first_value_byte", 0x93, {0x00, 0x00, 0x00, 0x05}, NAN, 0, "8-10100000-1"},
    {"bits_all_set", 0x93, {0x00, 0x00, 0x00, 0xFF}, NAN, 0, "8-11111111-1"},
    {"unknown_format_has_no_text", 0x20, {0x41, 0x20, 0x00, 0x00}, 10.0, 10, ""},
    {"nan_never_converted", 0x81, {0x7F, 0xC0, 0x00, 0x00}, NAN, 0, ""},
    {"infinity_clamps", 0x81, {0x7F, 0x80, 0x00, 0x00}, INFINITY, INT_MAX, ""},
    {"minus_infinity_clamps", 0x81, {0xFF, 0x80, 0x00, 0x00}, -INFINITY, INT_MIN, ""},
    {"out_of_range_clamps", 0x81, {0x50, 0x15, 0x02, 0xF9}, 1.0e10, INT_MAX, ""},
    {"duration_out_of_range", 0x91, {0x50, 0x15, 0x02, 0xF9}, 1.0e10, INT_MAX, "596523:14:07"},
};

// Names each parameter by its case name in gtest output.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.name;
}

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, ReadsValue) {
    const FormatCase& c = GetParam();
    TPIDResultList list;
    list.Add(0x0123, c.format, c.received);
    // The table gives no numeric reading for the character, hex and bits formats, so only their
    // text is checked.
    if (c.format != 0x60 && c.format != 0x8E && c.format != 0x93) {
        if (std::isnan(c.asDouble))
            EXPECT_TRUE(std::isnan(list.AsDouble(0x0123)));
        else
            EXPECT_FLOAT_EQ(static_cast<float>(list.AsDouble(0x0123)),
                            static_cast<float>(c.asDouble));
        // AsInteger truncates toward zero, gives 0 for NaN, and clamps infinities and out-of-range
        // values to the int limits.
        EXPECT_EQ(list.AsInteger(0x0123), c.asInteger);
    }
    EXPECT_EQ(list.AsString(0x0123), QString::fromUtf8(c.asString));
}

INSTANTIATE_TEST_SUITE_P(Formats, FormatTest, ::testing::ValuesIn(kFormats),
                         [](const auto& p) { return std::string(p.param.name); });

// A code that was never added reads as zero and empty text rather than failing, and IndexOf
// reports -1 for it.
TEST(PIDResultList, UnknownCodeReadsAsNothing) {
    TPIDResultList list;
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.IndexOf(77), -1);
    EXPECT_EQ(list.AsDouble(77), 0.0);
    EXPECT_EQ(list.AsInteger(77), 0);
    EXPECT_EQ(list.AsString(77), "");
}

// Adding code 5 again overwrites its value in slot 0 instead of taking a new slot, so Count stays
// 2; 41 A0 00 00 reads as 20.0.
TEST(PIDResultList, SameCodeKeepsOneEntryWithTheNewerValue) {
    TPIDResultList list;
    list.Add(5, 0x21, {0x41, 0x20, 0x00, 0x00});
    list.Add(6, 0x21, {0x40, 0x00, 0x00, 0x00});
    list.Add(5, 0x21, {0x41, 0xA0, 0x00, 0x00});
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.IndexOf(5), 0);
    EXPECT_DOUBLE_EQ(list.AsDouble(5), 20.0);
    EXPECT_DOUBLE_EQ(list.AsDouble(6), 2.0);
}

// Clear frees the slots for the next batch but does not erase them, so the last values of codes 5
// and 6 still read until their slots are reused.
TEST(PIDResultList, ClearFreesEntriesButKeepsLastValues) {
    TPIDResultList list;
    list.Add(5, 0x21, {0x41, 0x20, 0x00, 0x00});
    list.Add(6, 0x8E, {1, 2, 3, 4});
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_DOUBLE_EQ(list.AsDouble(5), 10.0);
    EXPECT_EQ(list.AsString(6), "04030201");
    // The next batch reuses the slots from the start.
    list.Add(6, 0x21, {0x40, 0x00, 0x00, 0x00});
    EXPECT_EQ(list.IndexOf(6), 0);
    EXPECT_EQ(list.Count(), 1);
}

// In format 0x6F, a chunk ending in 0xFF starts a text with its first three bytes, and a chunk
// without it appends all four. A zero byte is kept as a character, and the bytes are read as
// Windows-1252.
TEST(PIDResultList, TextChunks) {
    struct Case {
        const char* name;
        std::vector<Value4> chunks;
        QString text;
    };
    const Case cases[] = {
        {"first_then_continuation",
         {{0x41, 0x42, 0x00, 0xFF}, {0x43, 0x44, 0x45, 0x46}},
         QString::fromUtf16(u"AB\u0000CDEF", 7)},
        {"new_first_chunk_after_continuation",
         {{0x41, 0x42, 0x43, 0xFF}, {0x44, 0x45, 0x46, 0x47}, {0x58, 0x59, 0x5A, 0xFF}},
         "XYZ"},
        // A short text never grows frame after frame.
        {"first_chunk_repeated", {{0x41, 0x42, 0x43, 0xFF}, {0x41, 0x42, 0x43, 0xFF}}, "ABC"},
        {"windows_1252", {{0x80, 0xE9, 0x20, 0xFF}}, QString::fromUtf8("€é ")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TPIDResultList list;
        for (const Value4& v : c.chunks)
            list.Add(9, 0x6F, v);
        EXPECT_EQ(list.AsString(9), c.text);
        EXPECT_EQ(list.Count(), 1);
    }
}

// Each value frame is cleared after it was shown; a text over three or more frames still
// arrives whole, and only the code's next first chunk starts it again.
TEST(PIDResultList, ClearKeepsATextUntilItsNextFirstChunk) {
    // Code 1's text ends with a first chunk while code 2's continues, yet both keep their entries
    // through Clear, and code 2 grows by four characters per frame across Clears.
    TPIDResultList list;
    list.Add(1, 0x6F, {0x41, 0x42, 0x43, 0xFF});
    list.Add(2, 0x6F, {0x41, 0x42, 0x43, 0xFF});
    list.Add(2, 0x6F, {0x44, 0x45, 0x46, 0x47});
    list.Clear();
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AsString(1), "ABC");
    EXPECT_EQ(list.AsString(2), "ABCDEFG");
    list.Add(2, 0x6F, {0x48, 0x49, 0x4A, 0x4B});
    list.Clear();
    EXPECT_EQ(list.AsString(2), "ABCDEFGHIJK");
    list.Add(2, 0x6F, {0x58, 0x59, 0x5A, 0xFF});
    EXPECT_EQ(list.AsString(2), "XYZ");
    // A thousand continuation chunks would add 4000 characters, but the text stops at 1027: three
    // from the first chunk plus 1024.
    for (int i = 0; i < 1000; ++i)
        list.Add(2, 0x6F, {0x41, 0x41, 0x41, 0x41});
    EXPECT_EQ(list.AsString(2).size(), 1024 + 3);

    // Between streams the texts go too: nothing of them is handed over again, and a
    // continuation that comes first in the next stream does not grow the old text.
    list.ClearAll();
    EXPECT_TRUE(list.TakeValues().empty());
    list.Add(1, 0x6F, {0x4C, 0x4D, 0x4E, 0x4F});
    EXPECT_EQ(list.AsString(1), "LMNO");
}

// Code 3 is found in slot 2, where its text is still kept, even though slot 1 was freed before it;
// that is how the continuation extends DEF to DEFGHIJ. UsedEnd is one past the last slot in use.
TEST(PIDResultList, CodeInUseIsPreferredOverAnEarlierFreeSlot) {
    TPIDResultList list;
    list.Add(1, 0x6F, {0x41, 0x42, 0x43, 0xFF}); // stays in use through Clear
    list.Add(2, 0x21, {0x41, 0x20, 0x00, 0x00}); // freed by Clear
    list.Add(3, 0x6F, {0x44, 0x45, 0x46, 0xFF}); // stays in use through Clear
    list.Clear();
    list.Add(3, 0x6F, {0x47, 0x48, 0x49, 0x4A});
    EXPECT_EQ(list.IndexOf(3), 2);
    EXPECT_EQ(list.AsString(3), "DEFGHIJ");
    EXPECT_EQ(list.PIDS[1].isUsed, 0);
    EXPECT_EQ(list.Count(), 1);
    EXPECT_EQ(list.UsedEnd(), 3);
}

// What a receiving thread hands over: the entries in use, also those after a freed one, in order.
TEST(PIDResultList, TakeValuesHandsOverTheEntriesInUseAndClears) {
    // Code 3 takes slot 0, which Clear freed; code 2's text stays in slot 1 and code 4 goes to
    // slot 2. The hand-over therefore follows slot order 3, 2, 4 rather than the order of adding.
    TPIDResultList list;
    list.Add(1, 0x21, {0x41, 0x20, 0x00, 0x00});
    list.Add(2, 0x6F, {0x41, 0x42, 0x43, 0xFF});
    list.Clear(); // code 1 goes, the text of code 2 stays
    list.Add(3, 0x21, {0x41, 0x20, 0x00, 0x00});
    list.Add(4, 0x21, {0x41, 0x20, 0x00, 0x00});
    std::vector<int> codes;
    for (const TPIDResult& e : list.TakeValues())
        codes.push_back(e.codigo);
    EXPECT_EQ(codes, (std::vector<int>{3, 2, 4}));
    EXPECT_EQ(list.UsedEnd(), 2); // the text keeps its entry
}

// UltimoStatus and UltimoStatusStr stay with a slot while the same code comes back, but a
// different code taking the slot starts them at zero and empty.
TEST(PIDResultList, RememberedStatusBelongsToItsCode) {
    TPIDResultList list;
    list.Add(1, 0x8F, {0x40, 0x40, 0x00, 0x00});
    list.PIDS[0].UltimoStatus = 3;
    list.PIDS[0].UltimoStatusStr = "OK";
    list.Clear();
    list.Add(1, 0x8F, {0x40, 0x40, 0x00, 0x00});
    EXPECT_EQ(list.PIDS[0].UltimoStatus, 3);
    list.Clear();
    list.Add(2, 0x8F, {0x40, 0x40, 0x00, 0x00});
    EXPECT_EQ(list.PIDS[0].codigo, 2);
    EXPECT_EQ(list.PIDS[0].UltimoStatus, 0);
    EXPECT_EQ(list.PIDS[0].UltimoStatusStr, "");
}

// A chunk for code 2 starts a text of its own; nothing of code 1's text is put in front of it.
TEST(PIDResultList, TextOfAnotherCodeDoesNotCarryOver) {
    TPIDResultList list;
    list.Add(1, 0x6F, {0x41, 0x42, 0x43, 0x44});
    list.Clear();
    list.Add(2, 0x6F, {0x45, 0x46, 0x47, 0x48});
    EXPECT_EQ(list.AsString(2), "EFGH");
}

// Codes 1 to kSlots (1024 here) fill every slot, so the two new codes are counted in Dropped and
// not stored. An update to code 1024, which is already held, still lands.
TEST(PIDResultList, ValueWithoutAFreeSlotIsDroppedAndCounted) {
    TPIDResultList list;
    for (int code = 1; code <= TPIDResultList::kSlots; ++code)
        list.Add(code, 0x81, {0x3F, 0x80, 0x00, 0x00});
    EXPECT_EQ(list.Count(), 1024);
    EXPECT_EQ(list.Dropped(), 0);
    list.Add(5000, 0x81, {0x40, 0x00, 0x00, 0x00});
    list.Add(5001, 0x81, {0x40, 0x00, 0x00, 0x00});
    EXPECT_EQ(list.Dropped(), 2);
    EXPECT_EQ(list.IndexOf(5000), -1);
    EXPECT_EQ(list.PIDS[1024].isUsed, 0);
    EXPECT_DOUBLE_EQ(list.AsDouble(1024), 1.0);
    // Codes already held still update.
    list.Add(1024, 0x81, {0x40, 0x00, 0x00, 0x00});
    EXPECT_DOUBLE_EQ(list.AsDouble(1024), 2.0);
    EXPECT_EQ(list.Dropped(), 2);
    // Clear also frees a list that is completely full.
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

} // namespace
