/*
 * Feeds hand-built answer frames to TFrame::Parse and checks the fields it decodes, with one table
 * entry per answer. Each entry pairs a frame made by the FrameBytes helpers with a check run on
 * the parsed TFrame. The whole table runs twice: once parsing the exact bytes, and once parsing
 * them at the head of a longer buffer that is emptied before the check. Separate tests cover the
 * list of valid parameter codes, which is gathered across numbered pages and counts as complete
 * only when its pages arrive in order.
 */
#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "tests/link/FrameBytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testframes;

namespace {

struct AnswerCase {
    const char* name;
    Bytes frame;
    std::function<void(const TFrame&)> check;
};

// Payload helpers: answers whose fields start at byte 4 carry two leading bytes first.
Bytes Pad(int n) {
    return Bytes(static_cast<std::size_t>(n), 0xEE);
}

// Fields sit at fixed frame offsets, with byte 0 the length and byte 1 the command. Text is
// Windows-1252, so 0x80, 0xE9 and 0x9F become €, é and Ÿ. Info text turns each line feed into CR
// LF and drops the last payload byte.
const AnswerCase kAnswers[] = {
    {"version_text", Frame(0x0F, Ascii("V1.23")),
     [](const TFrame& f) { EXPECT_EQ(f.VersaoSW(), "V1.23"); }},
    {"version_text_is_windows_1252", Frame(0x0F, {'a', 0x80, 0xE9, 0x9F}),
     [](const TFrame& f) { EXPECT_EQ(f.VersaoSW(), QString::fromUtf8("a€éŸ")); }},
    {"version_empty", Frame(0x0F), [](const TFrame& f) { EXPECT_EQ(f.VersaoSW(), ""); }},
    {"ecu_id_from_byte_4", Frame(0x14, Concat({Pad(2), Ascii("ECU 9")})),
     [](const TFrame& f) { EXPECT_EQ(f.UCE(), "ECU 9"); }},
    {"ecu_id_short", Frame(0x14, Pad(2)), [](const TFrame& f) { EXPECT_EQ(f.UCE(), ""); }},
    {"info_text_line_feeds_and_last_byte_dropped",
     Frame(0x15, Concat({Pad(2), Ascii("A\nB"), {'Z'}})),
     [](const TFrame& f) { EXPECT_EQ(f.InfoTxt(), "A\r\nB"); }},
    {"info_text_short", Frame(0x15, Concat({Pad(2), {'A'}})),
     [](const TFrame& f) { EXPECT_EQ(f.InfoTxt(), ""); }},
    {"fault_text", Frame(0x16, {1, 0xEE, 2, 0x01, 0x23, 4, 9}),
     [](const TFrame& f) {
         // A 1 in frame byte 2 makes one text fault, and frame byte 4 counts its code bytes. Those
         // bytes print as hex with no leading zero, so 0x01 0x23 gives "123", and the two bytes
         // after them fill Estado and MsgAdicional.
         ASSERT_EQ(f.Falhas.Count(), 1);
         EXPECT_EQ(f.Falhas.Falhas[0].codStr, "123");
         EXPECT_EQ(f.Falhas.Tipo(0), 99);
         EXPECT_EQ(f.Falhas.Estado(0), 4);
         EXPECT_EQ(f.Falhas.MsgAdicional(0), 9);
     }},
    {"fault_text_of_zeros_is_empty", Frame(0x16, {1, 0xEE, 2, 0x00, 0x00, 1, 0}),
     [](const TFrame& f) {
         ASSERT_EQ(f.Falhas.Count(), 1);
         EXPECT_EQ(f.Falhas.Falhas[0].codStr, "");
         EXPECT_EQ(f.Falhas.Tipo(0), 99);
     }},
    {"fault_text_absent_when_byte_2_is_0", Frame(0x16, {0, 0xEE, 2, 0x01, 0x23, 4, 9}),
     [](const TFrame& f) { EXPECT_EQ(f.Falhas.Count(), 0); }},
    {"fault_text_count_past_the_frame_is_cut", Frame(0x16, {1, 0xEE, 200, 0x0A, 0x0B, 3, 5}),
     [](const TFrame& f) {
         // The count of 200 is cut to what the frame holds, leaving the last two bytes for Estado
         // and MsgAdicional, so only 0x0A 0x0B remain as the code and give "A0B".
         ASSERT_EQ(f.Falhas.Count(), 1);
         EXPECT_EQ(f.Falhas.Falhas[0].codStr, "A0B");
         EXPECT_EQ(f.Falhas.Estado(0), 3);
         EXPECT_EQ(f.Falhas.MsgAdicional(0), 5);
     }},
    {"valid_params_single_page", Frame(0x1E, {1, 1, 0x00, 0x10, 0x00, 0x20}),
     [](const TFrame& f) {
         // The payload is the page count and the page number, then big-endian 16-bit codes. Here
         // 0x0010 and 0x0020 fill slots 0 and 1, later slots hold -1, and a list of one page is
         // complete at once.
         EXPECT_EQ(f.ParametrosValidos[0], 16);
         EXPECT_EQ(f.ParametrosValidos[1], 32);
         EXPECT_EQ(f.ParametrosValidos[2], -1);
         EXPECT_EQ(f.ParametrosValidos[1023], -1);
         EXPECT_TRUE(f.FlagParametroValido);
     }},
    {"valid_params_odd_trailing_byte_ignored", Frame(0x1E, {1, 1, 0x00, 0x10, 0x05}),
     [](const TFrame& f) {
         // A single trailing byte is not a whole code and adds nothing.
         EXPECT_EQ(f.ParametrosValidos[0], 16);
         EXPECT_EQ(f.ParametrosValidos[1], -1);
     }},
    {"faults_kind1",
     Frame(0x32, Concat({Pad(4), {0x01, 2, 0x23, 0x52, 0x07, 0x45, 0x04, 0x00}})),
     [](const TFrame& f) {
         // After the pad come a header byte and a count, then three bytes per fault, which become
         // the upper three bytes of codNum above two bytes of 0x01. So 0x23 0x52 0x07 packs to
         // 0x0752230101, giving codigo 0x0123, Estado 5 and PCBU "P2307".
         ASSERT_EQ(f.Falhas.Count(), 2);
         EXPECT_EQ(f.Falhas.Falhas[0].codNum, 0x0752230101u);
         EXPECT_EQ(f.Falhas.codigo(0), 0x0123);
         EXPECT_EQ(f.Falhas.Estado(0), 5);
         EXPECT_EQ(f.Falhas.PCBU(0), "P2307");
         EXPECT_EQ(f.Falhas.PCBU(1), "C4500");
     }},
    {"faults_kind1_count_past_the_frame_is_cut",
     Frame(0x32, Concat({Pad(4), {0x01, 9, 0x23, 0x52, 0x07, 0x45, 0x04, 0x00, 0x66}})),
     [](const TFrame& f) { EXPECT_EQ(f.Falhas.Count(), 2); }},
    {"faults_kind1_header_only", Frame(0x32, Concat({Pad(4), {0x01}})),
     [](const TFrame& f) { EXPECT_EQ(f.Falhas.Count(), 0); }},
    {"fault_kind2", Frame(0x34, Concat({Pad(2), {0x12, 0x85}})),
     [](const TFrame& f) {
         // The two code bytes give codigo 0x1285, and the set top bit of 0x85 makes Status false.
         // This answer carries no Estado and no message.
         ASSERT_EQ(f.Falhas.Count(), 1);
         EXPECT_EQ(f.Falhas.Tipo(0), 2);
         EXPECT_EQ(f.Falhas.codigo(0), 0x1285);
         EXPECT_FALSE(f.Falhas.Status(0));
         EXPECT_EQ(f.Falhas.Estado(0), 0);
         EXPECT_EQ(f.Falhas.MsgAdicional(0), 0);
     }},
    {"faults_kind0", Frame(0x36, Concat({Pad(4), {3, 2, 0x85, 0x05}})),
     [](const TFrame& f) {
         // The first byte after the pad (3) is shared by both faults and 2 is their count. Each
         // later byte is one fault, so 0x85 and 0x05 both give 389 and differ only in Status.
         ASSERT_EQ(f.Falhas.Count(), 2);
         EXPECT_EQ(f.Falhas.Tipo(0), 0);
         EXPECT_EQ(f.Falhas.codigo(0), 389);
         EXPECT_FALSE(f.Falhas.Status(0));
         EXPECT_EQ(f.Falhas.codigo(1), 389);
         EXPECT_TRUE(f.Falhas.Status(1));
     }},
    {"faults_kind0_count_past_the_frame_is_cut", Frame(0x36, Concat({Pad(4), {3, 200, 0x01}})),
     [](const TFrame& f) { EXPECT_EQ(f.Falhas.Count(), 1); }},
    {"param_values_two_records",
     Frame(0x35, Concat({Pad(2),
                         {0x00, 0x10, 0x21, 0x41, 0x20, 0x00, 0x00},
                         {0x01, 0x00, 0x8E, 0x12, 0x34, 0x56, 0x78}})),
     [](const TFrame& f) {
         // A record is seven bytes: a big-endian 16-bit code, one more byte, then four value
         // bytes. 0x41200000 read as a big-endian IEEE float is 10.0, and AsString gives the bytes
         // of 0x12345678 in reverse order.
         EXPECT_EQ(f.PIDResults.Count(), 2);
         EXPECT_DOUBLE_EQ(f.PIDResults.AsDouble(0x10), 10.0);
         EXPECT_EQ(f.PIDResults.AsString(0x100), "78563412");
     }},
    {"param_values_trailing_bytes_ignored",
     Frame(0x35, Concat({Pad(2), {0x00, 0x10, 0x21, 0x41, 0x20, 0x00, 0x00}, {0x00, 0x11}})),
     [](const TFrame& f) {
         EXPECT_EQ(f.PIDResults.Count(), 1);
         EXPECT_EQ(f.PIDResults.IndexOf(0x11), -1);
     }},
    {"param_values_too_short_for_a_record", Frame(0x35, Pad(8)),
     [](const TFrame& f) { EXPECT_EQ(f.PIDResults.Count(), 0); }},
    {"message46_word6", Frame(0x46, Concat({Pad(4), {0x01, 0x02}})),
     [](const TFrame& f) { EXPECT_EQ(f.DiagMsg(), 0x0102); }},
    {"message47_word6", Frame(0x47, Concat({Pad(4), {0x03, 0x04}})),
     [](const TFrame& f) { EXPECT_EQ(f.DiagMsg(), 0x0304); }},
    {"signal_message_word4", Frame(0x4F, Concat({Pad(2), {0x05, 0x06}})),
     [](const TFrame& f) { EXPECT_EQ(f.DiagMsg(), 0x0506); }},
    {"message_with_buttons", Frame(0x52, Concat({Pad(2), {0x00, 0x07, 0x00, 0x08, 0x01, 0x09}})),
     [](const TFrame& f) {
         // The message and both button words are big-endian 16-bit values from frame byte 4 on.
         EXPECT_EQ(f.DiagMsg(), 7);
         EXPECT_EQ(f.DiagBtn1(), 8);
         EXPECT_EQ(f.DiagBtn2(), 0x0109);
     }},
    {"message_short_reads_no_checksum_byte", Frame(0x52, Concat({Pad(2), {0x00, 0x07}})),
     [](const TFrame& f) {
         // With only the message word present, the buttons read 0 and do not take the checksum
         // bytes that follow it.
         EXPECT_EQ(f.DiagMsg(), 7);
         EXPECT_EQ(f.DiagBtn1(), 0);
         EXPECT_EQ(f.DiagBtn2(), 0);
     }},
    {"timed_message", Frame(0x53, Concat({Pad(2), {0x00, 0x07, 0x0B, 0xB8}})),
     [](const TFrame& f) {
         // The word after the message is a time, and 0x0BB8 = 3000.
         EXPECT_EQ(f.DiagMsg(), 7);
         EXPECT_EQ(f.DiagMsgTime(), 3000);
     }},
    {"data_entry", Frame(0x56, Concat({Pad(2), {0x00, 0x2A, 0x06}})),
     [](const TFrame& f) {
         EXPECT_EQ(f.DiagMsg(), 42);
         EXPECT_EQ(f.TamanhoDado(), 6);
     }},
    {"text_message",
     Frame(0x57, Concat({Pad(2), {0x00, 0x01, 0x00, 0x02, 0x00, 0x03}, {'O', 'k', 0xE9}})),
     [](const TFrame& f) {
         EXPECT_EQ(f.DiagMsg(), 1);
         EXPECT_EQ(f.DiagBtn1(), 2);
         EXPECT_EQ(f.DiagBtn2(), 3);
         EXPECT_EQ(f.DiagMsgTxt(), QByteArray("Ok\xE9"));
     }},
    {"timed_text_message",
     Frame(0x58, {0x13, 0x88, 0x00, 0x01, 0x00, 0x02, 0x00, 0x03, 'H', 'i'}),
     [](const TFrame& f) {
         // Here the time comes first, at frame byte 2 (0x1388 = 5000), then the message and button
         // words, then the raw text bytes.
         EXPECT_EQ(f.DiagMsgTime(), 5000);
         EXPECT_EQ(f.DiagMsg(), 1);
         EXPECT_EQ(f.DiagBtn2(), 3);
         EXPECT_EQ(f.DiagMsgTxt(), QByteArray("Hi"));
     }},
    {"ack_names_the_command", Frame(0x55, {0x31}),
     [](const TFrame& f) {
         EXPECT_TRUE(f.Ack());
         EXPECT_EQ(f.cmd(), 0x31);
     }},
    {"serial_big_endian", Frame(0x69, {0x01, 0x02, 0x03, 0x04}),
     [](const TFrame& f) { EXPECT_EQ(f.Serie(), 0x01020304u); }},
    {"identity",
     Frame(0x72, {0x01, 0x23, 0x05, 0x00, 0x07, 0x02, 0x01, 0x04, 1, 2, 3, 4, 5, 6, 7, 8}),
     [](const TFrame& f) {
         // Firmware 0x0123 also prints as four hex digits. The last eight bytes form the UUID with
         // the first byte lowest.
         EXPECT_EQ(f.VersaoFirmware(), 0x0123);
         EXPECT_EQ(f.VersaoFirmwareS(), "0123");
         EXPECT_EQ(f.TipoEquipamento(), 5);
         EXPECT_EQ(f.TipoEquipamentoStr(), "Zentiq 5");
         EXPECT_EQ(f.ServicePack(), 7);
         EXPECT_EQ(f.Idioma(), 2);
         EXPECT_TRUE(f.FSIntegrity());
         EXPECT_EQ(f.Empresa(), 4);
         EXPECT_EQ(f.UUID(), 0x0807060504030201u);
     }},
    {"identity_old_firmware_always_intact",
     Frame(0x72, {0x01, 0x0F, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}),
     [](const TFrame& f) {
         // Firmware 0x010F reports an intact file system despite a zero flag byte, while 0x0110
         // with the same byte reports damage. Equipment type 2 has no name.
         EXPECT_TRUE(f.FSIntegrity());
         EXPECT_EQ(f.TipoEquipamentoStr(), "");
     }},
    {"identity_new_firmware_reports_damage",
     Frame(0x72, {0x01, 0x10, 0x02, 0x00, 0x00, 0x00, 0x00, 0x00}),
     [](const TFrame& f) { EXPECT_FALSE(f.FSIntegrity()); }},
    {"file_size_little_endian", Frame(0xB1, {0x33, 0x02, 0x01, 0x00}),
     [](const TFrame& f) { EXPECT_EQ(f.FileSize(), 0x010233u); }},
    {"file_info_crc_big_endian", Frame(0xB2, {1, 2, 3, 4, 5, 6, 7, 8}),
     [](const TFrame& f) { EXPECT_EQ(f.CRC(), 0x0102030405060708u); }},
    {"answer_without_rule_sets_only_cmd", Frame(0x37, {0x00, 0x01, 0x02}),
     [](const TFrame& f) {
         // A command with no decoding rule still parses and sets cmd, and it leaves both tables
         // empty.
         EXPECT_EQ(f.cmd(), 0x37);
         EXPECT_FALSE(f.Ack());
         EXPECT_EQ(f.Falhas.Count(), 0);
         EXPECT_EQ(f.PIDResults.Count(), 0);
     }},
};

void PrintTo(const AnswerCase& c, std::ostream* os) {
    *os << c.name;
}

class AnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerTest, Decodes) {
    const AnswerCase& c = GetParam();
    TFrame f;
    f.SetValidaFrame(true);
    ASSERT_TRUE(f.Parse(c.frame.data(), static_cast<int>(c.frame.size())));
    EXPECT_EQ(f.ParseError(), 0);
    c.check(f);
}

// The same answers inside a 260-byte receive buffer whose tail holds bytes of an older frame:
// nothing behind the frame may leak into the fields.
TEST_P(AnswerTest, IgnoresBytesBehindTheFrame) {
    const AnswerCase& c = GetParam();
    TFrame f;
    f.SetValidaFrame(true);
    // The filler is 0xEE, the same byte Pad uses, so a field read past the frame's length would
    // pick up filler instead of its expected value.
    f.Frame.assign(260, 0xEE);
    std::copy(c.frame.begin(), c.frame.end(), f.Frame.begin());
    ASSERT_TRUE(f.Parse());
    // Emptying the buffer before the check shows that the fields are held in decoded members and
    // are not read from Frame afterwards.
    f.Frame.clear();
    c.check(f);
}

INSTANTIATE_TEST_SUITE_P(Answers, AnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& p) { return std::string(p.param.name); });

// Page 1 of 2 leaves the list incomplete. Page 2 then puts 0x30 in slot 2, after page 1's two
// codes, and completes the list.
TEST(ValidParamPages, PagesInOrderMakeOneList) {
    TFrame f;
    const Bytes p1 = Frame(0x1E, {2, 1, 0x00, 0x10, 0x00, 0x20});
    const Bytes p2 = Frame(0x1E, {2, 2, 0x00, 0x30});
    ASSERT_TRUE(f.Parse(p1.data(), static_cast<int>(p1.size())));
    EXPECT_FALSE(f.FlagParametroValido);
    ASSERT_TRUE(f.Parse(p2.data(), static_cast<int>(p2.size())));
    EXPECT_TRUE(f.FlagParametroValido);
    EXPECT_EQ(f.ParametrosValidos[2], 0x30);
    EXPECT_EQ(f.ParametrosValidos[3], -1);
}

TEST(ValidParamPages, LostOrRepeatedPagesNeverCompleteTheList) {
    struct Case {
        const char* name;
        std::vector<Bytes> pages;
    };
    // A finished one-page list, used as the earlier answer in two cases.
    const Bytes old = Frame(0x1E, {1, 1, 0x00, 0x01});
    const Case cases[] = {
        {"page_1_lost", {old, Frame(0x1E, {2, 2, 0x00, 0x30})}},
        {"page_2_lost", {Frame(0x1E, {3, 1, 0x00, 0x10}), Frame(0x1E, {3, 3, 0x00, 0x30})}},
        {"page_2_repeated",
         {Frame(0x1E, {3, 1, 0x00, 0x10}), Frame(0x1E, {3, 2, 0x00, 0x20}),
          Frame(0x1E, {3, 2, 0x00, 0x20}), Frame(0x1E, {3, 3, 0x00, 0x30})}},
        {"page_0", {Frame(0x1E, {0, 0, 0x00, 0x10})}},
    };
    // Each case gets a fresh TFrame, so only that case's pages can complete a list.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFrame f;
        for (const Bytes& p : c.pages)
            ASSERT_TRUE(f.Parse(p.data(), static_cast<int>(p.size())));
        EXPECT_FALSE(f.FlagParametroValido);
    }
    // Page 2 after an old, finished list is not appended to it.
    TFrame f;
    const Bytes p2 = Frame(0x1E, {2, 2, 0x00, 0x30});
    ASSERT_TRUE(f.Parse(old.data(), static_cast<int>(old.size())));
    ASSERT_TRUE(f.Parse(p2.data(), static_cast<int>(p2.size())));
    EXPECT_EQ(f.ParametrosValidos[0], 1);
    EXPECT_EQ(f.ParametrosValidos[1], -1);
}

TEST(ValidParamPages, ListStopsAt1024Codes) {
    TFrame f;
    // 9 pages of 126 codes: 1134 codes, of which the first 1024 are kept.
    int code = 0;
    for (int page = 1; page <= 9; ++page) {
        // Each payload is 2 + 126 * 2 = 254 bytes, so the length byte is 255, the most one byte
        // holds. Codes past slot 1023 are dropped, and the list still completes on page 9.
        Bytes payload{9, static_cast<std::uint8_t>(page)};
        for (int k = 0; k < 126; ++k, ++code) {
            payload.push_back(static_cast<std::uint8_t>(code >> 8));
            payload.push_back(static_cast<std::uint8_t>(code & 0xFF));
        }
        const Bytes b = Frame(0x1E, payload);
        ASSERT_TRUE(f.Parse(b.data(), static_cast<int>(b.size())));
    }
    EXPECT_TRUE(f.FlagParametroValido);
    EXPECT_EQ(f.ParametrosValidos[1023], 1023);
}

} // namespace
