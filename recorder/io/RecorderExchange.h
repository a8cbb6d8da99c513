#pragma once

// One request and its answer on the main thread: the window keeps painting while the answer is
// awaited, and every wait has a bound.

#include "link/ResponsiveWait.h"
#include "link/TBufferCom.h"

#include <QEventLoop>

#include <cstdint>

class TFrame;
class TSerial;

// What a request accepts as its answer: a frame with the command, or (when AckAccepted) the
// acknowledgement naming it.
struct ExpectedAnswer {
    std::uint8_t Cmd = 0;
    bool AckAccepted = false;
};

enum class ExchangeResult {
    Answered,   // an answer with a good checksum and the expected command, parsed into the codec
    NotSent,    // the port is closed or the write failed
    NoAnswer,   // nothing arrived in time, or the port closed meanwhile
    Unexpected, // a frame arrived, but not the expected one
};

// Reads one answer frame into the codec's buffer and parses it.
ExchangeResult
ReadAnswer(TSerial& serial, TFrame& frame, int timeoutMs, ExpectedAnswer expected,
           QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

// Parses the frame in the codec's buffer as the expected answer (Answered or Unexpected).
ExchangeResult ParseAnswer(TFrame& frame, ExpectedAnswer expected);

// Builds the codec's request for cmd (its request fields set by the caller), discards pending
// input and writes the request. False when the port is closed or the write failed.
bool SendRequest(TSerial& serial, TFrame& frame, std::uint8_t cmd);

// SendRequest, then reads one answer frame into the codec's buffer and parses it.
ExchangeResult Exchange(TSerial& serial, TFrame& frame, std::uint8_t cmd, int timeoutMs,
                        ExpectedAnswer expected,
                        QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

// The same for the file requests (folder 0).
ExchangeResult
FileExchange(TSerial& serial, TFrame& frame, std::uint8_t cmd, const char* fileName, int timeoutMs,
             ExpectedAnswer expected,
             QEventLoop::ProcessEventsFlags flags = QEventLoop::ExcludeUserInputEvents);

// The smallest length byte of an answer that carries every field this program reads from it.
int AnswerFieldsLength(std::uint8_t answerCmd);

// True when the codec's last parsed frame is the expected answer, with all of its fields.
bool IsExpectedAnswer(const TFrame& frame, ExpectedAnswer expected);
