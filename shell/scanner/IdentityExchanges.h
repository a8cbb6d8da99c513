#pragma once

// The identification's exchanges with the scanner (reset, serial number, identity). They run on a
// worker thread with a codec of their own, so the main window takes every click while a scanner
// that stopped answering runs out its time-outs; the main thread copies what arrived into the
// shared codec.

#include <atomic>
#include <cstdint>
#include <functional>

class TFrame;
class TSerial;

struct ScannerIdentity {
    bool serialAnswered = false; // the serial-number answer arrived
    bool identified = false;     // the identity answer arrived
    std::uint32_t serie = 0;
    std::uint8_t idioma = 0;
    std::int32_t tipoEquipamento = 0;
    std::uint16_t versaoFirmware = 0;
    std::uint16_t servicePack = 0;
    std::int32_t empresa = 0;
};

struct IdentityTimes {
    int settleMs = 0;      // the line quiet this long after the reset
    int settleLimitMs = 0; // but waited on no longer than this
    int answerMs = 0;      // each answer
};

// Sends a reset, then waits until the line has been quiet for settleMs (at most settleLimitMs),
// discarding what arrives; when bytes still come an answer's time after the reset, calls
// lineBusy on this thread and resets again once the line is quiet. Then discards pending input
// twice and asks for the serial number and the identity. Safe on any thread; ends early, with
// what arrived so far, when cancel is set or the port closes.
ScannerIdentity ReadScannerIdentity(TSerial& serial, const IdentityTimes& times,
                                    const std::atomic<bool>& cancel,
                                    const std::function<void()>& lineBusy = {});

// Copies the fields of the answers that arrived into frame; the others keep their values.
void CopyIdentity(const ScannerIdentity& identity, TFrame& frame);
