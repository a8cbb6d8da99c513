// What each answer frame fills in the codec. Every read goes through FrameReader, so counts that
// announce more than the frame carries are cut to what it carries.

#include "link/FrameCommands.h"
#include "link/FrameReader.h"
#include "link/TFrame.h"
#include "link/Windows1252.h"

#include <algorithm>

namespace {

QString Text(const FrameReader& r, int first, int last) {
    return DecodeWindows1252(r.Bytes(first, last));
}

// Little-endian, with the first byte lowest: {2, 0xAB, 0xCD} gives 0xCDAB02.
std::uint64_t PackFault(std::initializer_list<std::uint8_t> bytes) {
    std::uint64_t code = 0;
    int shift = 0;
    for (std::uint8_t b : bytes) {
        code |= std::uint64_t{b} << shift;
        shift += 8;
    }
    return code;
}

} // namespace

void TFrame::DecodeAnswer(const FrameReader& r) {
    const int l = r.L();
    switch (fCmd) {
    case ansVersion:
        FVersaoSW = Text(r, 2, l);
        break;
    case ansEcuId:
        FUCE = Text(r, 4, l);
        break;
    case ansInfoText: {
        FInfoTxt.clear();
        // The text runs from byte 4 to L - 1, leaving byte L out. Each 0x0A becomes CR LF.
        for (std::uint8_t b : r.Bytes(4, l - 1)) {
            if (b == 0x0A)
                FInfoTxt.append(QStringLiteral("\r\n"));
            else
                FInfoTxt.append(Windows1252Char(b));
        }
        break;
    }
    case ansFaultText:
        DecodeFaultText(r);
        break;
    case ansValidParams:
        DecodeValidParams(r);
        break;
    case ansFaultsKind1:
        DecodeFaults(r, 1);
        break;
    case ansFaultKind2:
        Falhas.Add(PackFault({2, r.Byte(4), r.Byte(5)}));
        break;
    case ansParamValues:
        DecodeParamValues(r);
        break;
    case ansFaultsKind0:
        DecodeFaults(r, 0);
        break;
    case ansMessage46:
    case ansMessage47:
        FDiagMsg = r.Word(6);
        break;
    case ansSignalMessage:
        FDiagMsg = r.Word(4);
        break;
    case ansMessage:
        FDiagMsg = r.Word(4);
        FDiagBtn1 = r.Word(6);
        FDiagBtn2 = r.Word(8);
        break;
    case ansTimedMessage:
        FDiagMsg = r.Word(4);
        FDiagMsgTime = r.Word(6);
        break;
    case ansAck:
        fAck = true;
        // fCmd is overwritten with byte 2 of the ack, so code that reads fCmd afterwards sees that
        // byte, not ansAck.
        fCmd = r.Byte(2);
        break;
    case ansDataEntry:
        FDiagMsg = r.Word(4);
        FTamanhoDado = r.Byte(6);
        break;
    case ansTimedTextMessage:
        // The timed variant takes its time from bytes 2 and 3, then reads the same fields as
        // ansTextMessage.
        FDiagMsgTime = r.Word(2);
        [[fallthrough]];
    case ansTextMessage: {
        FDiagMsg = r.Word(4);
        FDiagBtn1 = r.Word(6);
        FDiagBtn2 = r.Word(8);
        const auto txt = r.Bytes(10, l);
        FDiagMsgTxt = QByteArray(reinterpret_cast<const char*>(txt.data()),
                                 static_cast<qsizetype>(txt.size()));
        break;
    }
    case ansSerial:
        // Big-endian: bytes 12 34 56 78 give 0x12345678.
        fSerie = (std::uint32_t{r.Word(2)} << 16) | r.Word(4);
        break;
    case ansIdentity:
        DecodeIdentity(r);
        break;
    case ansFileSize:
        // Little-endian, unlike ansSerial: bytes 78 56 34 12 give 0x12345678.
        fFileSize = std::uint32_t{r.Byte(2)} | (std::uint32_t{r.Byte(3)} << 8) |
                    (std::uint32_t{r.Byte(4)} << 16) | (std::uint32_t{r.Byte(5)} << 24);
        break;
    case ansFileInfo:
        fCRC = 0;
        // Bytes 2 to 9 are shifted in with byte 2 first, so it ends up most significant.
        for (int k = 2; k <= 9; ++k)
            fCRC = (fCRC << 8) | r.Byte(k);
        break;
    default:
        break;
    }
}

void TFrame::DecodeFaultText(const FrameReader& r) {
    if (r.Byte(2) == 0)
        return;
    // The code bytes, the state and the extra-message byte must all lie inside the frame.
    const int n = std::clamp(int{r.Byte(4)}, 0, std::max(r.L() - 6, 0));
    // With L = 10 and byte 4 = 9, n is clamped to 4: the code is bytes 5 to 8, the state is byte 9
    // and the extra byte is byte 10.
    QString code;
    for (int k = 5; k < 5 + n; ++k)
        code.append(QString::number(r.Byte(k), 16).rightJustified(2, u'0').toUpper());
    // Leading zero digits are stripped: bytes 00 0A 1B give 000A1B, then A1B. A code of all-zero
    // bytes becomes an empty string.
    qsizetype zeros = 0;
    while (zeros < code.size() && code[zeros] == u'0')
        ++zeros;
    Falhas.Add(code.mid(zeros), r.Byte(5 + n), r.Byte(6 + n));
}

void TFrame::DecodeValidParams(const FrameReader& r) {
    const int pages = r.Byte(2);
    const int page = r.Byte(3);
    // The flag is cleared on every page and set again only when the last page arrives in order.
    FlagParametroValido = false;
    if (page == 1) {
        ParametrosValidos.fill(-1);
        fValidParamsCount = 0;
        fNextValidParamsPage = 1;
    }
    // A page out of order (page 1 lost, a page missed or repeated) breaks the list: its codes are
    // not appended to an older list, and nothing more is until a new page 1.
    if (page == 0 || page != fNextValidParamsPage) {
        fNextValidParamsPage = 0;
        return;
    }
    // Codes are big-endian words from byte 4, taken while both bytes lie within L. Codes beyond
    // kValidParams are dropped.
    for (int i = 4; i + 1 <= r.L(); i += 2) {
        if (fValidParamsCount < kValidParams)
            ParametrosValidos[static_cast<std::size_t>(fValidParamsCount++)] = r.Word(i);
    }
    // With pages = 2, page 1 sets page 2 as the next expected page and page 2 completes the list.
    // A pages byte of 0 never completes it.
    if (page == pages) {
        FlagParametroValido = true;
        fNextValidParamsPage = 0;
    } else {
        fNextValidParamsPage = page + 1;
    }
}

void TFrame::DecodeFaults(const FrameReader& r, std::uint8_t kind) {
    // Kind 1 carries 3 bytes per fault from byte 8, kind 0 one byte.
    const int width = kind == 1 ? 3 : 1;
    // Only whole faults within byte L count: kind 1 with L = 14 fits (14 - 7) / 3 = 2, whatever
    // byte 7 announces.
    const int fit = std::max(r.L() - 7, 0) / width;
    const int count = std::min(int{r.Byte(7)}, fit);
    const std::uint8_t group = r.Byte(6);
    for (int j = 0; j < count; ++j) {
        const int at = 8 + width * j;
        if (kind == 1)
            Falhas.Add(PackFault({1, group, r.Byte(at), r.Byte(at + 1), r.Byte(at + 2)}));
        else
            Falhas.Add(PackFault({0, group, r.Byte(at)}));
    }
}

void TFrame::DecodeParamValues(const FrameReader& r) {
    // Each 7-byte record from byte 4 holds a 16-bit code, one byte and four value bytes. L = 17
    // gives 2 records, at bytes 4 and 11.
    const int records = std::max(r.L() - 3, 0) / 7;
    for (int k = 0; k < records; ++k) {
        const int at = 4 + 7 * k;
        PIDResults.Add(r.Word(at), r.Byte(at + 2),
                       {r.Byte(at + 3), r.Byte(at + 4), r.Byte(at + 5), r.Byte(at + 6)});
    }
}

void TFrame::DecodeIdentity(const FrameReader& r) {
    fVersaoFirmware = r.Word(2);
    fTipoEquipamento = r.Byte(4);
    fServicePack = r.Word(5);
    Fidioma = r.Byte(7);
    // Firmware up to 0x010F always gets true; later firmware takes the value from whether byte 8
    // is 1.
    fFS = fVersaoFirmware > 0x010F ? r.Byte(8) == 1 : true;
    fEmpresa = r.Byte(9);
    fUUID = 0;
    // Bytes 10 to 17 are read little-endian: byte 17 is shifted in first and ends up most
    // significant.
    for (int k = 17; k >= 10; --k)
        fUUID = (fUUID << 8) | r.Byte(k);
}
