/*
 * Checks the exact bytes TFrame::Build writes for each request once its setters have run, and
 * whether Build reports success. Every built frame, accepted or refused, must carry a length byte
 * equal to its size minus three. A refused request leaves a frame with only its command and
 * checksum. Short tests cover the acknowledge frame, that Build clears an acknowledge parsed
 * earlier, and that building the read-faults request empties the fault table.
 */
#include "link/FrameCommands.h"
#include "link/TFrame.h"
#include "tests/link/FrameBytes.h"

#include <gtest/gtest.h>

#include <functional>

using namespace testframes;

namespace {

struct RequestCase {
    const char* name;
    std::uint8_t cmd;
    std::function<void(TFrame&)> setup;
    Bytes expected; // the whole frame
    // Build returns false both for codes with no building rule and for input it refuses.
    bool result;
};

void Nothing(TFrame&) {}

// CMD 0x1234 for the cases that carry it.
void Model(TFrame& f) {
    f.SetCodigoModeloDiag(0x1234);
}

// Makes n copies of c for the length-limit cases.
QByteArray Repeat(char c, int n) {
    return QByteArray(n, c);
}

// The literal frames show the checksum: for 0x01 0x74 the byte sum is 0x75, and 0x10000 - 0x75 =
// 0xFF8B, stored high byte first. Adapter programming turns eight hex characters into four bytes
// and ignores any extra. The extended form skips the first two characters and needs ten more.
const RequestCase kRequests[] = {
    {"version_has_no_rule", reqVersion, Nothing, Frame(0x0F), false},
    {"reset_has_no_rule", reqReset, Nothing, {0x01, 0x74, 0xFF, 0x8B}, false},
    {"keep_alive_has_no_rule", reqKeepAlive, Nothing, {0x01, 0xDA, 0xFF, 0x25}, false},
    {"unknown_code", 0x99, Model, Frame(0x99), false},
    {"identify_empty_payload", reqIdentify, Nothing, {0x01, 0x72, 0xFF, 0x8D}, true},
    {"read_serial", reqReadSerial, Nothing, Frame(0x69), true},
    {"probe", reqProbe, Nothing, Frame(0x80), true},
    {"select_model", reqSelectModel, Model, {0x03, 0x11, 0x12, 0x34, 0xFF, 0xA6}, true},
    {"start_link", reqStartLink, Model, Frame(0x12, {0x12, 0x34}), true},
    {"read_ecu_id", reqReadEcuId, Model, Frame(0x14, {0x12, 0x34}), true},
    {"clear_faults", reqClearFaults, Model, Frame(0x15, {0x12, 0x34}), true},
    {"start_stream", reqStartStream, Model, Frame(0x31, {0x12, 0x34}), true},
    {"stop_stream", reqStopStream, Model, Frame(0x32, {0x12, 0x34}), true},
    {"reset_context", reqResetContext, Model, Frame(0x36, {0x12, 0x34}), true},
    {"add_param",
     reqAddParam,
     [](TFrame& f) {
         // The model code, the parameter code and the priority are written high byte first, the
         // priority as a single byte.
         f.SetCodigoModeloDiag(0x0102);
         f.SetPID(0x0304);
         f.SetPIDPriority(5);
     },
     {0x06, 0x30, 0x01, 0x02, 0x03, 0x04, 0x05, 0xFF, 0xBB},
     true},
    {"add_param_keeps_low_bits", reqAddParam,
     [](TFrame& f) {
         // Oversized values keep only their low bits: 0x1ABCD goes out as 0xABCD and priority
         // 0x105 as 0x05.
         f.SetCodigoModeloDiag(0x0102);
         f.SetPID(0x1ABCD);
         f.SetPIDPriority(0x105);
     },
     Frame(0x30, {0x01, 0x02, 0xAB, 0xCD, 0x05}), true},
    {"actuator_select", reqActuatorSelect,
     [](TFrame& f) {
         Model(f);
         f.SetAtuador(0x0A0B);
     },
     Frame(0x20, {0x12, 0x34, 0x0A, 0x0B}), true},
    {"actuator_button3", reqActuatorButton3,
     [](TFrame& f) {
         Model(f);
         f.SetAtuador(7);
     },
     Frame(0x2D, {0x12, 0x34, 0x00, 0x07}), true},
    {"adjust_exit", reqAdjustExit,
     [](TFrame& f) {
         Model(f);
         f.SetAjuste(0x0102);
     },
     Frame(0x2B, {0x12, 0x34, 0x01, 0x02}), true},
    {"info_answer_question_8", reqInfoAnswer(8),
     [](TFrame& f) {
         Model(f);
         f.SetRespInfoAdicional(3);
     },
     Frame(0x3E, {0x12, 0x34, 0x03}), true},
    {"info_answer_question_4", reqInfoAnswer(4),
     [](TFrame& f) {
         Model(f);
         f.SetRespInfoAdicional(1);
     },
     Frame(0x44, {0x12, 0x34, 0x01}), true},
    {"vehicle_year", reqVehicleYear,
     [](TFrame& f) {
         Model(f);
         f.SetAnoVeiculo(2019);
     },
     Frame(0x43, {0x12, 0x34, 0x07, 0xE3}), true},
    {"message_answer", reqMessageAnswer,
     [](TFrame& f) {
         Model(f);
         f.SetDiagMsgResp(0x0203);
     },
     Frame(0x50, {0x12, 0x34, 0x02, 0x03}), true},
    {"data_entry_decimal_codes_as_hex", reqDataEntry,
     [](TFrame& f) {
         Model(f);
         f.SetTipoDado(2);
         f.SetEntradaDados("12Ad");
     },
     // '1' 49 -> 0x49, '2' 50 -> 0x50, 'A' 65 -> 0x65, 'd' 100 -> 0x100 -> 0x00
     Frame(0x56, {0x12, 0x34, 0x04, 0x49, 0x50, 0x65, 0x00}), true},
    {"data_entry_hex_digits", reqDataEntry,
     [](TFrame& f) {
         // Data type 1 sends each hex digit, upper or lower case, as its own byte after a count
         // byte.
         Model(f);
         f.SetTipoDado(1);
         f.SetEntradaDados("1Af");
     },
     Frame(0x56, {0x12, 0x34, 0x03, 0x01, 0x0A, 0x0F}), true},
    {"data_entry_empty", reqDataEntry,
     [](TFrame& f) {
         Model(f);
         f.SetTipoDado(1);
         f.SetEntradaDados("");
     },
     Frame(0x56, {0x12, 0x34, 0x00}), true},
    {"data_entry_not_hex_is_refused", reqDataEntry,
     [](TFrame& f) {
         // Data type 0 also needs hex digits, so 'G' refuses the whole request.
         Model(f);
         f.SetTipoDado(0);
         f.SetEntradaDados("1G");
     },
     Frame(0x56), false},
    {"data_entry_longest_that_fits", reqDataEntry,
     [](TFrame& f) {
         // 251 characters make a payload of 2 + 1 + 251 = 254 bytes and a length byte of 255. The
         // next case's 252 characters would need 256, so it is refused.
         Model(f);
         f.SetTipoDado(1);
         f.SetEntradaDados(Repeat('7', 251));
     },
     Frame(0x56, Concat({{0x12, 0x34, 251}, Bytes(251, 0x07)})), true},
    {"data_entry_too_long_is_refused", reqDataEntry,
     [](TFrame& f) {
         Model(f);
         f.SetTipoDado(1);
         f.SetEntradaDados(Repeat('7', 252));
     },
     Frame(0x56), false},
    {"program_adapter", reqProgramAdapter, [](TFrame& f) { f.SetProgramacao("0A1b2C3D"); },
     Frame(0x60, {0x0A, 0x1B, 0x2C, 0x3D}), true},
    {"program_adapter_ignores_extra_characters", reqProgramAdapter,
     [](TFrame& f) { f.SetProgramacao("FFFFFFFF99"); }, Frame(0x60, {0xFF, 0xFF, 0xFF, 0xFF}),
     true},
    {"program_adapter_short_is_refused", reqProgramAdapter,
     [](TFrame& f) { f.SetProgramacao("0A1B2C"); }, Frame(0x60), false},
    {"program_adapter_not_hex_is_refused", reqProgramAdapter,
     [](TFrame& f) { f.SetProgramacao("0A1B2CX4"); }, Frame(0x60), false},
    {"program_adapter_sign_is_not_hex", reqProgramAdapter,
     [](TFrame& f) { f.SetProgramacao("+A1B2C34"); }, Frame(0x60), false},
    {"program_adapter_ex_skips_first_pair", reqProgramAdapterEx,
     [](TFrame& f) { f.SetProgramacao("ZZ0102030405"); },
     Frame(0x61, {0x01, 0x02, 0x03, 0x04, 0x05}), true},
    {"program_adapter_ex_short_is_refused", reqProgramAdapterEx,
     [](TFrame& f) { f.SetProgramacao("0A1B2C3D"); }, Frame(0x61), false},
    {"file_read", reqFileRead,
     [](TFrame& f) {
         // File requests write the folder as two little-endian bytes and end the name with a zero
         // byte.
         f.SetFolder(0);
         f.SetFileName("LOGFILE.LOG");
     },
     Frame(0xB1, Concat({{0x00, 0x00}, Ascii("LOGFILE.LOG"), {0x00}})), true},
    {"file_write_little_endian_size", reqFileWrite,
     [](TFrame& f) {
         // The write request puts the size as four little-endian bytes between folder and name (51
         // is 0x33).
         f.SetFolder(0);
         f.SetFileSize(51);
         f.SetFileName("DIAGFILE.LOG");
     },
     Frame(0xB0, Concat({{0x00, 0x00, 0x33, 0x00, 0x00, 0x00}, Ascii("DIAGFILE.LOG"), {0x00}})),
     true},
    {"file_info_little_endian_folder", reqFileInfo,
     [](TFrame& f) {
         f.SetFolder(0x0102);
         f.SetFileName("00525.flx");
     },
     Frame(0xB2, Concat({{0x02, 0x01}, Ascii("00525.flx"), {0x00}})), true},
    {"file_run", reqFileRun,
     [](TFrame& f) {
         // Folder 525 is 0x020D, sent low byte first as 0x0D 0x02.
         f.SetFolder(525);
         f.SetFileName("00525.flx");
     },
     Frame(0xB3, Concat({{0x0D, 0x02}, Ascii("00525.flx"), {0x00}})), true},
    {"file_delete", reqFileDelete,
     [](TFrame& f) {
         // The delete request leaves the file size out of the frame.
         f.SetFolder(0);
         f.SetFileSize(0x01020304);
         f.SetFileName("A");
     },
     Frame(0xBD, {0x00, 0x00, 'A', 0x00}), true},
    {"file_name_too_long_is_refused", reqFileRead,
     [](TFrame& f) { f.SetFileName(Repeat('N', 252)); }, Frame(0xB1), false},
    {"set_language", reqSetLanguage, [](TFrame& f) { f.SetIdioma(2); }, Frame(0xBB, {0x02}), true},
};

void PrintTo(const RequestCase& c, std::ostream* os) {
    *os << c.name;
}

class RequestTest : public ::testing::TestWithParam<RequestCase> {};

// SetCmd runs before the setters, and the frame is compared as hex text, so a failure shows both
// byte lists.
TEST_P(RequestTest, BuildsExactBytes) {
    const RequestCase& c = GetParam();
    TFrame f;
    f.SetCmd(c.cmd);
    c.setup(f);
    EXPECT_EQ(f.Build(), c.result);
    EXPECT_EQ(Hex(f.Frame), Hex(c.expected));
    // Whatever the outcome, the length byte matches the frame.
    ASSERT_GE(f.Frame.size(), 4u);
    EXPECT_EQ(f.Frame.size(), std::size_t{f.Frame[0]} + 3);
}

INSTANTIATE_TEST_SUITE_P(Requests, RequestTest, ::testing::ValuesIn(kRequests),
                         [](const auto& p) { return std::string(p.param.name); });

// 0x02 + 0x55 + 0x11 is 0x68, which gives the checksum 0xFF98.
TEST(RequestFraming, AckFrame) {
    TFrame f;
    f.BuildAck(0x11);
    EXPECT_EQ(Hex(f.Frame), "02 55 11 FF 98");
}

// An acknowledge parsed earlier must not survive into a later Build.
TEST(RequestFraming, BuildClearsAck) {
    TFrame f;
    const Bytes ack = Frame(0x55, {0x31});
    ASSERT_TRUE(f.Parse(ack.data(), static_cast<int>(ack.size())));
    ASSERT_TRUE(f.Ack());
    f.SetCmd(reqIdentify);
    f.Build();
    EXPECT_FALSE(f.Ack());
}

// Building another request keeps both faults, but building the read-faults request empties the
// table even though nothing is sent.
TEST(RequestFraming, ReadFaultsEmptiesTheFaultTableEvenIfNeverSent) {
    TFrame f;
    f.Falhas.Add(std::uint64_t{0x0123});
    f.Falhas.Add(QStringLiteral("123"), 1, 2);
    f.SetCmd(reqStartLink);
    f.Build();
    EXPECT_EQ(f.Falhas.Count(), 2);
    f.SetCmd(reqReadFaults);
    EXPECT_TRUE(f.Build());
    EXPECT_EQ(f.Falhas.Count(), 0);
}

} // namespace
