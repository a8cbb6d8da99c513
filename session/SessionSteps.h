#pragma once

// The protocol steps that open a diagnosis session with the scanner, one function each, over a
// step channel and with no widgets. The diagnosis screen runs them on the main thread between its
// progress marks; the automatic search runs them on its worker thread. Every loop has a bound.

#include "session/StepChannel.h"

#include <QString>

#include <cstdint>
#include <functional>

enum class StepResult {
    Ok,
    NoAnswer,     // the bound passed without the awaited answer
    Closed,       // the port is closed
    Cancelled,    // the caller gave up
    Refused,      // the scanner refused (programme 0x5A, model 0xFD)
    BuildFailed,  // the request cannot be built from its inputs; nothing was sent
    AdapterError, // the adapter programming was answered with 0xFF
    Busy,         // the scanner kept answering that it is busy until the bound
};

// Sets the codec's command, builds the request and writes it. False, writing nothing, when the
// request's payload cannot be built from its fields or the port is closed.
bool WriteRequest(StepChannel& ch, std::uint8_t cmd);
bool WriteRequest(TSerial& serial, TFrame& frame, std::uint8_t cmd);

// Up to `tries` resets, each awaiting its acknowledgement for ms.
StepResult ResetScanner(StepChannel& ch, int tries, int ms);

// The identity request; Ok when an identity answer was parsed.
StepResult IdentifyScanner(StepChannel& ch, int ms);
// Scanners above type 3 need firmware 3.01 or later for a diagnosis.
bool FirmwareTooOld(int deviceType, int firmware);

// Programs the vehicle adapter: 0x61 for types above 3, 0x60 for the others unless the string is
// exactly "FFFFFFFF" (then nothing is sent and the result is Ok).
StepResult ProgramAdapter(StepChannel& ch, const QString& progMultiplex, int ms);

// Has the scanner load the system's diagnosis programme. onAck runs after the request's
// acknowledgement wait, onLoaded after the programme is loaded and acknowledged.
StepResult LoadProgramme(StepChannel& ch, int id_sistema, int ackMs, int loadMs, int boundMs,
                         const std::function<void()>& onAck);
// "%05d.flx" of the system code.
QByteArray ProgrammeFileName(int id_sistema);

// Reads the programme's version. Ok after a version answer or after one silent read (the
// version then stays empty); Busy when the last of the answers that kept arriving past boundMs
// said the scanner is busy, NoAnswer when it was any other frame.
StepResult ReadVersion(StepChannel& ch, int ms, int busyPauseMs, int boundMs);

// Selects the vehicle model; the request is repeated after anything but an answer, `tries`
// times in all.
StepResult SelectModel(StepChannel& ch, std::uint16_t codigoModeloDiag, int ms, int tries);

// Writes a request and reads one frame, which is not examined (the year, the extra questions).
StepResult SendAndReadOne(StepChannel& ch, std::uint8_t cmd, int ms);

// Asks the scanner to open the link to the control unit and reads until the request's
// acknowledgement.
StepResult StartLink(StepChannel& ch, int readMs, int boundMs);
