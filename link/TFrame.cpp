/*
 * Builds request frames as a length byte, the command, the payload and a two-byte checksum, all
 * written into Frame. Answers, whether given as a buffer or taken from Frame, are checked and then
 * decoded through FrameReader into the object's fields. Lock and Unlock expose one mutex so
 * callers can serialize use of the shared object.
 */
#include "link/TFrame.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/FrameReader.h"
#include "link/TrafficSink.h"

#include <algorithm>

TFrame::TFrame() {
    PIDResults.Clear();
}

bool TFrame::Build() {
    fAck = false;
    Frame.assign({0, fCmd});
    const PayloadResult result = AppendRequestPayload();
    // Refused covers a payload rule that failed and a built payload too long for the length byte.
    // A command with no rule is not refused.
    fBuildRefused = result == PayloadResult::Refused ||
                    (result == PayloadResult::Built && Frame.size() > frameformat::kMaxFrame - 2);
    // On any failure Frame becomes the empty-payload frame: length 1, the command, then the
    // checksum.
    if (result != PayloadResult::Built || Frame.size() > frameformat::kMaxFrame - 2) {
        Frame.resize(2);
        Frame[0] = 1;
        Cks();
        return false;
    }
    // The length byte counts the command and the payload but not itself, so [L, cmd, p0, p1] gives
    // L = 3.
    Frame[0] = static_cast<std::uint8_t>(Frame.size() - 1);
    Cks();
    return true;
}

void TFrame::BuildAck(std::uint8_t cmd) {
    Frame.assign({2, frameformat::kAckCommand, cmd});
    Cks();
}

void TFrame::Cks() {
    const std::uint16_t cks = frameformat::Checksum(Frame);
    Frame.push_back(static_cast<std::uint8_t>(cks >> 8));
    Frame.push_back(static_cast<std::uint8_t>(cks & 0xFF));
}

bool TFrame::Parse(const std::uint8_t* buf, int size) {
    fParseError = kParseOk;
    if (buf == nullptr || size < 1 || buf[0] == 0) {
        fParseError = kParseNoFrame;
        return false;
    }
    const auto received = static_cast<std::size_t>(size);
    const std::size_t l = buf[0];
    // A frame cut short has no checksum to test: it fails the test like a wrong one.
    const bool checksumOk = received >= l + 3 && frameformat::IsValidFrame({buf, l + 3});
    if (!checksumOk) {
        fParseError = kParseChecksum;
        // With frame validation off, a bad checksum is only recorded in ParseError and the frame
        // is decoded anyway.
        if (FValidaFrame)
            return false;
    }
    const FrameReader r(buf, received);
    fCmd = r.Byte(1);
    fAck = false;
    FDiagMsgTxt.clear();
    DecodeAnswer(r);
    return true;
}

bool TFrame::Parse() {
    return Parse(Frame.data(), FrameSize());
}

void TFrame::Lock() {
    FCriticalSection.lock();
}

void TFrame::Unlock() {
    FCriticalSection.unlock();
}

void TFrame::Clear() {
    Frame.clear();
    fCmd = 0;
    fFilename.clear();
    fFolder = 0;
    fCRC = 0;
    fParseError = 0;
}

void TFrame::ClearBuffers() {
    Frame.clear();
}

void TFrame::FrameClear() {
    std::fill(Frame.begin(), Frame.end(), std::uint8_t{0});
}

void TFrame::StringToFrame(const QByteArray& s) {
    Frame.assign(s.begin(), s.end());
}

void TFrame::SetFrameSize(int size) {
    Frame.assign(static_cast<std::size_t>(std::max(size, 0)), 0);
}

QString TFrame::FrameToHex() const {
    return FrameHex(Frame);
}

QString TFrame::FrameToString() const {
    QString s;
    s.reserve(static_cast<qsizetype>(Frame.size()));
    for (std::uint8_t b : Frame)
        s.append(QChar(char16_t{b}));
    return s;
}

QString TFrame::VersaoFirmwareS() const {
    return QString::number(fVersaoFirmware, 16).rightJustified(4, u'0').toUpper();
}

QString TFrame::TipoEquipamentoStr() const {
    if (fTipoEquipamento >= 3 && fTipoEquipamento <= 7)
        return QStringLiteral("Zentiq %1").arg(fTipoEquipamento);
    return {};
}
