/*
 * Checks how TFalhasList unpacks a fault given as a packed 64-bit code or as a text code, and how
 * its fixed table of slots behaves. Each case adds faults and reads them back by index: the table
 * keeps insertion order, drops and flags faults added once it is full, and Clear resets both the
 * slots and the overflow flag.
 */
#include "link/TFalhasList.h"

#include <gtest/gtest.h>

namespace {

// Builds a packed code with c0 in the lowest byte, so Pack(1, 0x01, 0x23) is 0x230101; in every
// case below, c0 is the kind that Tipo reports.
std::uint64_t Pack(std::uint8_t c0, std::uint8_t c1, std::uint8_t c2, std::uint8_t c3 = 0,
                   std::uint8_t c4 = 0) {
    return std::uint64_t{c0} | (std::uint64_t{c1} << 8) | (std::uint64_t{c2} << 16) |
           (std::uint64_t{c3} << 24) | (std::uint64_t{c4} << 32);
}

struct FaultCase {
    const char* name;
    std::uint64_t code;
    int tipo;
    int codigo;
    int estado;
    int msgAdicional;
    bool reservado;
    bool status;
    const char* pcbu;
};

// For kind 0, codigo is c1 * 128 plus the low seven bits of c2 (3 * 128 + 5 = 389). For kind 1,
// codigo is c1 then c2 (0x0123 = 291), and c3 holds Estado in its high nibble and Reservado in its
// low bit, while 0x2, 0x4, 0x6, 0x8 and 0xA in its bits 1 to 3 pick P, C, B, U and S. PCBU is that
// letter, then c2 and c4 in hex. In every kind, a set top bit in c2 makes Status false.
const FaultCase kFaults[] = {
    {"kind0_group_and_code", Pack(0, 3, 0x85), 0, 389, 0, 0, false, false, "8500"},
    {"kind0_status_bit_clear", Pack(0, 3, 0x05), 0, 389, 0, 0, false, true, "0500"},
    {"kind0_packed_code_zero_is_numeric", 0, 0, 0, 0, 0, false, true, "0000"},
    {"kind1_full_code", Pack(1, 0x01, 0x23), 1, 291, 0, 0, false, true, "2300"},
    {"kind1_flags", Pack(1, 0x01, 0x01, 0x52, 0x23), 1, 0x0101, 5, 0x23, false, true, "P0123"},
    {"kind1_reserved_bit", Pack(1, 0, 0x01, 0xF3, 0x23), 1, 1, 15, 0x23, true, true, "P0123"},
    {"letter_C", Pack(1, 0, 0x81, 0x04, 0x02), 1, 0x81, 0, 2, false, false, "C8102"},
    {"letter_B", Pack(1, 0, 0x01, 0x06, 0x02), 1, 1, 0, 2, false, true, "B0102"},
    {"letter_U", Pack(1, 0, 0x01, 0x08, 0x02), 1, 1, 0, 2, false, true, "U0102"},
    {"letter_S", Pack(1, 0, 0x01, 0x0A, 0x02), 1, 1, 0, 2, false, true, "S0102"},
    {"no_letter_0C", Pack(1, 0, 0x01, 0x0C, 0x23), 1, 1, 0, 0x23, false, true, "0123"},
    {"no_letter_0E", Pack(1, 0, 0x01, 0x0E, 0x23), 1, 1, 0, 0x23, false, true, "0123"},
    {"kind2_code", Pack(2, 0x12, 0x85), 2, 0x1285, 0, 0, false, false, "8500"},
};

void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultFieldsTest : public ::testing::TestWithParam<FaultCase> {};

// Each code goes into a fresh list, so slot 0 is the only one read.
TEST_P(FaultFieldsTest, Unpacks) {
    const FaultCase& c = GetParam();
    TFalhasList list;
    list.Add(c.code);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Tipo(0), c.tipo);
    EXPECT_EQ(list.codigo(0), c.codigo);
    EXPECT_EQ(list.Estado(0), c.estado);
    EXPECT_EQ(list.MsgAdicional(0), c.msgAdicional);
    EXPECT_EQ(list.Reservado(0), c.reservado);
    EXPECT_EQ(list.Status(0), c.status);
    EXPECT_EQ(list.PCBU(0), c.pcbu);
}

INSTANTIATE_TEST_SUITE_P(Faults, FaultFieldsTest, ::testing::ValuesIn(kFaults),
                         [](const auto& p) { return std::string(p.param.name); });

// A text fault reports kind 99 and keeps its string in codStr, while codigo and PCBU read as a
// zero code.
TEST(FalhasList, TextFault) {
    TFalhasList list;
    list.Add(QStringLiteral("123"), 2, 7);
    ASSERT_EQ(list.Count(), 1);
    EXPECT_EQ(list.Tipo(0), 99);
    EXPECT_EQ(list.Estado(0), 2);
    EXPECT_EQ(list.MsgAdicional(0), 7);
    EXPECT_EQ(list.Falhas[0].codStr, "123");
    EXPECT_EQ(list.codigo(0), 0);
    EXPECT_EQ(list.PCBU(0), "0000");
}

// Numeric and text faults share one table in the order added, and a numeric fault leaves codStr
// empty.
TEST(FalhasList, KeepsOrderAndMixedKinds) {
    TFalhasList list;
    list.Add(Pack(1, 0x01, 0x23));
    list.Add(QStringLiteral("ABC"), 1, 0);
    list.Add(std::uint64_t{0});
    ASSERT_EQ(list.Count(), 3);
    EXPECT_EQ(list.codigo(0), 291);
    EXPECT_EQ(list.Tipo(1), 99);
    EXPECT_EQ(list.Tipo(2), 0);
    EXPECT_EQ(list.Falhas[2].codStr, "");
}

// Every slot holds a text fault, so this shows that Clear resets the last slot too, not only the
// count.
TEST(FalhasList, ClearEmptiesEverything) {
    TFalhasList list;
    for (int i = 0; i < TFalhasList::kSlots; ++i)
        list.Add(QStringLiteral("1"), 3, 4);
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_FALSE(list.Falhas[1023].flag);
    EXPECT_EQ(list.Falhas[1023].Status, 0);
    // A numeric fault in a slot that held a text fault is numeric.
    list.Add(Pack(1, 0x01, 0x23));
    EXPECT_EQ(list.Tipo(0), 1);
    EXPECT_EQ(list.Estado(0), 0);
}

// Slot i gets code i, its high byte being i >> 8, so the last kept slot reads 1023. The numeric
// and the text fault added after that are both dropped, and they only set Overflow.
TEST(FalhasList, FaultsBeyondTheTableAreDroppedAndFlagged) {
    TFalhasList list;
    for (int i = 0; i < TFalhasList::kSlots; ++i)
        list.Add(Pack(1, static_cast<std::uint8_t>(i >> 8), static_cast<std::uint8_t>(i)));
    EXPECT_EQ(list.Count(), 1024);
    EXPECT_FALSE(list.Overflow());
    list.Add(Pack(1, 0x7F, 0x7F));
    list.Add(QStringLiteral("999"), 1, 1);
    EXPECT_TRUE(list.Overflow());
    EXPECT_EQ(list.Count(), 1024);
    EXPECT_EQ(list.codigo(1023), 1023);
    EXPECT_FALSE(list.Falhas[1024].flag);
    list.Clear();
    EXPECT_FALSE(list.Overflow());
}

// Below zero, just past the table and far past it, each accessor gives what an empty slot gives.
TEST(FalhasList, IndexOutsideTheTableReadsAsEmpty) {
    TFalhasList list;
    list.Add(QStringLiteral("1"), 3, 4);
    for (int i : {-1, TFalhasList::kEntries, 1 << 30}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(list.Tipo(i), 0);
        EXPECT_EQ(list.codigo(i), 0);
        EXPECT_EQ(list.Estado(i), 0);
        EXPECT_EQ(list.MsgAdicional(i), 0);
        EXPECT_EQ(list.PCBU(i), "0000");
    }
}

} // namespace
