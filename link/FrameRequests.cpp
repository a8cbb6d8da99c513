// Payload of every request the program sends, taken from the codec's request fields.

#include "link/FrameCommands.h"
#include "link/TFrame.h"

#include <optional>

namespace {

void AppendWord(TBufferCom& f, std::int32_t value) {
    // Only the low 16 bits are sent, high byte first: 0x12345 gives 23 45.
    const auto v = static_cast<std::uint32_t>(value);
    f.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    f.push_back(static_cast<std::uint8_t>(v & 0xFF));
}

std::optional<std::uint8_t> HexDigit(char16_t c) {
    if (c >= u'0' && c <= u'9')
        return static_cast<std::uint8_t>(c - u'0');
    if (c >= u'A' && c <= u'F')
        return static_cast<std::uint8_t>(c - u'A' + 10);
    if (c >= u'a' && c <= u'f')
        return static_cast<std::uint8_t>(c - u'a' + 10);
    return std::nullopt;
}

// Characters first..first+2*count-1 of s (0-based) as `count` hexadecimal pairs.
bool AppendHexPairs(TBufferCom& f, const QString& s, int first, int count) {
    // A string that is too short gives false with nothing appended. A bad digit gives false after
    // the pairs before it are already in f.
    if (s.size() < first + 2 * count)
        return false;
    for (int i = 0; i < count; ++i) {
        const auto hi = HexDigit(s[first + 2 * i].unicode());
        const auto lo = HexDigit(s[first + 2 * i + 1].unicode());
        if (!hi || !lo)
            return false;
        f.push_back(static_cast<std::uint8_t>((*hi << 4) | *lo));
    }
    return true;
}

// The character code written in decimal, those digits read as a hexadecimal number:
// '1' (49) gives 0x49, 'A' (65) gives 0x65, code 100 gives 0x100, kept to 8 bits.
std::uint8_t DecimalDigitsAsHex(std::uint8_t code) {
    return static_cast<std::uint8_t>(((code / 100) << 8) | ((code / 10 % 10) << 4) | (code % 10));
}

bool AppendDataEntry(TBufferCom& f, const QByteArray& data, std::int32_t tipoDado) {
    // The count is the entry's size kept to 8 bits: 300 characters give 0x2C.
    f.push_back(static_cast<std::uint8_t>(data.size() & 0xFF));
    for (char ch : data) {
        const auto c = static_cast<std::uint8_t>(ch);
        // Type 2 sends each character through DecimalDigitsAsHex. Any other type takes each
        // character as one hex digit and sends its value, 0 to 15, in a byte of its own. A non-hex
        // character stops the loop with false.
        if (tipoDado == 2) {
            f.push_back(DecimalDigitsAsHex(c));
        } else {
            const auto digit = HexDigit(c);
            if (!digit)
                return false;
            f.push_back(*digit);
        }
    }
    return true;
}

void AppendFileRequest(TBufferCom& f, std::uint16_t folder, const std::uint32_t* size,
                       const QByteArray& name) {
    // The folder goes low byte first, unlike AppendWord: 0x0102 gives 02 01. The size, when given,
    // is also little-endian, and the name ends with a 0 byte.
    f.push_back(static_cast<std::uint8_t>(folder & 0xFF));
    f.push_back(static_cast<std::uint8_t>(folder >> 8));
    if (size != nullptr) {
        for (int shift = 0; shift < 32; shift += 8)
            f.push_back(static_cast<std::uint8_t>((*size >> shift) & 0xFF));
    }
    f.insert(f.end(), name.begin(), name.end());
    f.push_back(0);
}

} // namespace

TFrame::PayloadResult TFrame::AppendRequestPayload() {
    // Appends to Frame after whatever it already holds. Refused comes only from a failed hex or
    // data-entry conversion. NoRule comes from a command with no case here, such as reqVersion,
    // reqReset or reqKeepAlive, and nothing is appended then.
    const auto built = [](bool ok) { return ok ? PayloadResult::Built : PayloadResult::Refused; };
    switch (fCmd) {
    case reqSelectModel:
    case reqStartLink:
    case reqReadEcuId:
    case reqClearFaults:
    case reqStartStream:
    case reqStopStream:
    case reqResetContext:
        AppendWord(Frame, FCodigoModeloDiag);
        return PayloadResult::Built;
    case reqReadFaults:
        // The fault list is emptied before the request, because fault answers add to it through
        // Falhas.Add rather than replacing it.
        Falhas.Clear();
        AppendWord(Frame, FCodigoModeloDiag);
        return PayloadResult::Built;
    case reqActuatorSelect:
    case reqActuatorStart:
    case reqActuatorButton1:
    case reqActuatorButton2:
    case reqActuatorExit:
    case reqActuatorSpare:
    case reqActuatorButton3:
        AppendWord(Frame, FCodigoModeloDiag);
        AppendWord(Frame, FAtuador);
        return PayloadResult::Built;
    case reqAdjustSelect:
    case reqAdjustStart:
    case reqAdjustButton1:
    case reqAdjustButton2:
    case reqAdjustExit:
    case reqAdjustSpare:
    case reqAdjustButton3:
        AppendWord(Frame, FCodigoModeloDiag);
        AppendWord(Frame, FAjuste);
        return PayloadResult::Built;
    case reqAddParam:
        AppendWord(Frame, FCodigoModeloDiag);
        AppendWord(Frame, FPID);
        // Only the low byte of the priority is sent.
        Frame.push_back(static_cast<std::uint8_t>(FPIDPriority & 0xFF));
        return PayloadResult::Built;
    // These labels are the eight codes from reqInfoAnswer's table, computed at compile time.
    case reqInfoAnswer(1):
    case reqInfoAnswer(2):
    case reqInfoAnswer(3):
    case reqInfoAnswer(4):
    case reqInfoAnswer(5):
    case reqInfoAnswer(6):
    case reqInfoAnswer(7):
    case reqInfoAnswer(8):
        AppendWord(Frame, FCodigoModeloDiag);
        Frame.push_back(FRespInfoAdicional);
        return PayloadResult::Built;
    case reqVehicleYear:
        AppendWord(Frame, FCodigoModeloDiag);
        AppendWord(Frame, FAnoVeiculo);
        return PayloadResult::Built;
    case reqMessageAnswer:
        AppendWord(Frame, FCodigoModeloDiag);
        AppendWord(Frame, FDiagMsgResp);
        return PayloadResult::Built;
    case reqDataEntry:
        AppendWord(Frame, FCodigoModeloDiag);
        return built(AppendDataEntry(Frame, FEntradaDados, FTipoDado));
    case reqProgramAdapter:
        // Characters 0 to 7 of FProgramacao give 4 bytes; the Ex form reads characters 2 to 11 for
        // 5 bytes.
        return built(AppendHexPairs(Frame, FProgramacao, 0, 4));
    case reqProgramAdapterEx:
        return built(AppendHexPairs(Frame, FProgramacao, 2, 5));
    case reqReadSerial:
    // These three requests carry no payload.
    case reqIdentify:
    case reqProbe:
        return PayloadResult::Built;
    case reqFileWrite:
        // Only the write request carries the 4-byte size.
        AppendFileRequest(Frame, fFolder, &fFileSize, fFilename);
        return PayloadResult::Built;
    case reqFileRead:
    case reqFileInfo:
    case reqFileRun:
    case reqFileDelete:
        AppendFileRequest(Frame, fFolder, nullptr, fFilename);
        return PayloadResult::Built;
    case reqSetLanguage:
        Frame.push_back(Fidioma);
        return PayloadResult::Built;
    default:
        return PayloadResult::NoRule;
    }
}
