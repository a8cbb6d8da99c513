#include "shell/scanner/IdentityExchanges.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TBufferCom.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/RecorderExchange.h"

#include <QElapsedTimer>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

// Longest stretch between two looks at the cancel flag.
constexpr int kSliceMs = 20;
// A frame's tail follows its head within this (258 bytes take 45 ms at the line rate).
constexpr int kTailMs = 500;

bool Stopped(TSerial& serial, const std::atomic<bool>& cancel) {
    return cancel.load() || !serial.Connected();
}

// What arrives is discarded until nothing has come for settleMs, or settleLimitMs have passed.
// A scanner that obeys the reset falls silent within an answer's time; one whose file transfer
// was cut short (the program ended in the middle of a download) goes on sending the rest of the
// file for as long as that takes at the line's rate. Bytes still coming busyAfterMs after the
// start call lineBusy, once; the result says whether they came.
bool AwaitQuietLine(TSerial& serial, const IdentityTimes& times, int busyAfterMs,
                    const std::atomic<bool>& cancel, const std::function<void()>& lineBusy) {
    bool busy = false;
    TBufferCom discard(4096);
    QElapsedTimer since;
    QElapsedTimer quiet;
    since.start();
    quiet.start();
    while (!Stopped(serial, cancel)) {
        const qint64 left =
            std::min(times.settleMs - quiet.elapsed(), times.settleLimitMs - since.elapsed());
        if (left <= 0)
            break;
        // Only what has arrived: a read that waited for more would keep the cancel unseen.
        if (serial.ReadArrived(discard, static_cast<int>(std::min<qint64>(left, kSliceMs))) == 0)
            continue;
        quiet.restart();
        if (!busy && since.elapsed() >= busyAfterMs) {
            busy = true;
            if (lineBusy)
                lineBusy();
        }
    }
    return busy;
}

bool Exchanged(TSerial& serial, TFrame& frame, std::uint8_t cmd, int answerMs,
               ExpectedAnswer expected, const std::atomic<bool>& cancel) {
    if (Stopped(serial, cancel) || !SendRequest(serial, frame, cmd))
        return false;
    frame.SetFrameSize(static_cast<int>(frameformat::kReceiveBuffer));
    QElapsedTimer t;
    t.start();
    for (;;) {
        const qint64 left = answerMs - t.elapsed();
        if (left <= 0 || Stopped(serial, cancel))
            return false;
        if (serial.ReadFrame(frame.Frame, static_cast<int>(std::min<qint64>(left, kSliceMs)),
                             std::min(kTailMs, answerMs)))
            break;
    }
    return ParseAnswer(frame, expected) == ExchangeResult::Answered;
}

} // namespace

ScannerIdentity ReadScannerIdentity(TSerial& serial, const IdentityTimes& times,
                                    const std::atomic<bool>& cancel,
                                    const std::function<void()>& lineBusy) {
    const int answerMs = times.answerMs;
    ScannerIdentity id;
    // Its answer tables are large for a thread's stack.
    const auto owned = std::make_unique<TFrame>();
    TFrame& frame = *owned;
    frame.SetValidaFrame(true);
    // The reset goes first: it ends a live stream that a program which ended without stopping it
    // left running. Its acknowledgement is not needed; the serial number and identity answers are.
    serial.Purge();
    if (!Stopped(serial, cancel))
        SendRequest(serial, frame, reqReset);
    const bool stayedBusy = AwaitQuietLine(serial, times, answerMs, cancel, lineBusy);
    serial.Purge();
    serial.Purge();
    // A scanner in the middle of a file may not have taken the first reset.
    if (stayedBusy)
        Exchanged(serial, frame, reqReset, answerMs, {reqReset, true}, cancel);
    id.serialAnswered =
        Exchanged(serial, frame, reqReadSerial, answerMs, {ansSerial, false}, cancel);
    if (id.serialAnswered)
        id.serie = frame.Serie();
    id.identified = Exchanged(serial, frame, reqIdentify, answerMs, {ansIdentity, false}, cancel);
    if (id.identified) {
        id.idioma = frame.Idioma();
        id.tipoEquipamento = frame.TipoEquipamento();
        id.versaoFirmware = frame.VersaoFirmware();
        id.servicePack = frame.ServicePack();
        id.empresa = frame.Empresa();
    }
    return id;
}

void CopyIdentity(const ScannerIdentity& identity, TFrame& frame) {
    if (identity.serialAnswered)
        frame.SetSerie(identity.serie);
    if (!identity.identified)
        return;
    frame.SetIdioma(identity.idioma);
    frame.SetTipoEquipamento(identity.tipoEquipamento);
    frame.SetVersaoFirmware(identity.versaoFirmware);
    frame.SetServicePack(identity.servicePack);
    frame.SetEmpresa(identity.empresa);
}
