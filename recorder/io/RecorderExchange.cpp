#include "recorder/io/RecorderExchange.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TSerial.h"

int AnswerFieldsLength(std::uint8_t answerCmd) {
    switch (answerCmd) {
    case ansSerial:
    case ansFileSize:
        return 5; // four bytes after the command
    case ansIdentity:
        return 7; // up to the language byte
    case ansFileInfo:
        return 9; // the 64-bit CRC
    default:
        return 1;
    }
}

bool IsExpectedAnswer(const TFrame& frame, ExpectedAnswer expected) {
    if (frame.cmd() != expected.Cmd)
        return false;
    if (frame.Ack())
        return expected.AckAccepted;
    // The codec reads missing bytes as 0: a frame cut short by the scanner would pass for a
    // serial number, size or CRC of 0.
    return !frame.Frame.empty() && frame.Frame[0] >= AnswerFieldsLength(expected.Cmd);
}

ExchangeResult ReadAnswer(TSerial& serial, TFrame& frame, int timeoutMs, ExpectedAnswer expected,
                          QEventLoop::ProcessEventsFlags flags) {
    frame.SetFrameSize(static_cast<int>(frameformat::kReceiveBuffer));
    if (!ReadFrameResponsive(serial, frame.Frame, timeoutMs, flags))
        return ExchangeResult::NoAnswer;
    return ParseAnswer(frame, expected);
}

ExchangeResult ParseAnswer(TFrame& frame, ExpectedAnswer expected) {
    // The codec keeps its answer fields when a frame fails to parse; a stale value must not
    // pass for this answer.
    frame.SetCmd(0);
    if (!frame.Parse() || !IsExpectedAnswer(frame, expected))
        return ExchangeResult::Unexpected;
    return ExchangeResult::Answered;
}

bool SendRequest(TSerial& serial, TFrame& frame, std::uint8_t cmd) {
    frame.SetCmd(cmd);
    frame.Build();
    if (!serial.Connected())
        return false;
    // Whatever is waiting came before the request: an answer that missed its own time-out would
    // otherwise pass for this one, and every answer after it would be one behind.
    serial.Purge();
    return serial.Write(frame.Frame);
}

ExchangeResult Exchange(TSerial& serial, TFrame& frame, std::uint8_t cmd, int timeoutMs,
                        ExpectedAnswer expected, QEventLoop::ProcessEventsFlags flags) {
    if (!SendRequest(serial, frame, cmd))
        return ExchangeResult::NotSent;
    return ReadAnswer(serial, frame, timeoutMs, expected, flags);
}

ExchangeResult FileExchange(TSerial& serial, TFrame& frame, std::uint8_t cmd, const char* fileName,
                            int timeoutMs, ExpectedAnswer expected,
                            QEventLoop::ProcessEventsFlags flags) {
    frame.SetFileName(QByteArray(fileName));
    frame.SetFolder(0);
    return Exchange(serial, frame, cmd, timeoutMs, expected, flags);
}
