/*
 * Builds the start-up steps of a session from one pattern over a StepChannel: write a request,
 * read or wait for a frame into the codec, then judge the codec's command and Ack flag. The loops
 * check Interrupted before each try, so a closed port gives Closed and a cancel gives Cancelled. A
 * step that runs out of tries or time reports through Ended, which still returns those two first.
 * Reads go through the channel's read and wait callbacks and its pause.
 */
#include "session/SessionSteps.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TSerial.h"

#include <QElapsedTimer>

namespace {

constexpr int kReceive = static_cast<int>(frameformat::kReceiveBuffer);

// Reads one frame into the codec and parses it. A read that got nothing leaves the codec's
// command as it was, which the loops below rely on.
bool ReadParsed(StepChannel& ch, int ms) {
    // The codec's frame is set to the full receive buffer size before every read.
    ch.frame.SetFrameSize(kReceive);
    if (!ch.read(ch.frame.Frame, ms))
        return false;
    return ch.frame.Parse();
}

bool WaitParsed(StepChannel& ch, const std::vector<std::uint8_t>& cmds, bool isAck, int ms) {
    ch.frame.SetFrameSize(kReceive);
    if (!ch.wait(ch.frame.Frame, cmds, isAck, ms))
        return false;
    return ch.frame.Parse();
}

// Closed or Cancelled when the step must stop, Ok when it may go on.
StepResult Interrupted(StepChannel& ch) {
    // Closed is checked before Cancelled, so a closed port takes precedence when both hold.
    if (!ch.serial.Connected())
        return StepResult::Closed;
    if (ch.cancelled())
        return StepResult::Cancelled;
    return StepResult::Ok;
}

// How a step that did not get what it wanted ends.
StepResult Ended(StepChannel& ch, StepResult otherwise) {
    const StepResult r = Interrupted(ch);
    return r != StepResult::Ok ? r : otherwise;
}

} // namespace

bool WriteRequest(TSerial& serial, TFrame& frame, std::uint8_t cmd) {
    frame.SetCmd(cmd);
    frame.Build();
    if (frame.BuildRefused())
        return false;
    // A refused build or a closed port writes nothing and gives false.
    return serial.Connected() && serial.Write(frame.Frame);
}

bool WriteRequest(StepChannel& ch, std::uint8_t cmd) {
    return WriteRequest(ch.serial, ch.frame, cmd);
}

// Each try writes a reset and waits for its acknowledgement. With 5 tries of 3000 ms, the step
// gives up after about 15 s without one.
StepResult ResetScanner(StepChannel& ch, int tries, int ms) {
    for (int i = 0; i < tries; ++i) {
        if (const StepResult r = Interrupted(ch); r != StepResult::Ok)
            return r;
        WriteRequest(ch, reqReset);
        if (WaitParsed(ch, {reqReset}, true, ms))
            return StepResult::Ok;
    }
    return Ended(ch, StepResult::NoAnswer);
}

StepResult IdentifyScanner(StepChannel& ch, int ms) {
    WriteRequest(ch, reqIdentify);
    if (WaitParsed(ch, {ansIdentity}, false, ms) && ch.frame.cmd() == ansIdentity &&
        !ch.frame.Ack())
        return StepResult::Ok;
    return Ended(ch, StepResult::NoAnswer);
}

bool FirmwareTooOld(int deviceType, int firmware) {
    return deviceType > 3 && firmware < 0x0301;
}

StepResult ProgramAdapter(StepChannel& ch, const QString& progMultiplex, int ms) {
    // Device types above 3 get the extended request. Its acknowledgement is awaited but not
    // judged, so only a close or a cancel fails the step.
    if (ch.frame.TipoEquipamento() > 3) {
        ch.frame.SetProgramacao(progMultiplex);
        if (!WriteRequest(ch, reqProgramAdapterEx))
            return Ended(ch, StepResult::BuildFailed);
        WaitParsed(ch, {reqProgramAdapterEx}, true, ms);
        return Interrupted(ch);
    }
    // For the other device types, this programming value skips the request altogether.
    if (progMultiplex == QStringLiteral("FFFFFFFF"))
        return StepResult::Ok;
    ch.frame.SetProgramacao(progMultiplex);
    if (!WriteRequest(ch, reqProgramAdapter))
        return Ended(ch, StepResult::BuildFailed);
    if (WaitParsed(ch, {ansAck, ansAdapterError}, false, ms) && ch.frame.cmd() == ansAdapterError &&
        !ch.frame.Ack())
        return StepResult::AdapterError;
    return Interrupted(ch);
}

QByteArray ProgrammeFileName(int id_sistema) {
    // Zero-padded to at least five digits: system 42 gives "00042.flx", and system 123456 gives
    // "123456.flx".
    return QStringLiteral("%1.flx").arg(id_sistema, 5, 10, QLatin1Char('0')).toLatin1();
}

StepResult LoadProgramme(StepChannel& ch, int id_sistema, int ackMs, int loadMs, int boundMs,
                         const std::function<void()>& onAck) {
    // The folder keeps the low 16 bits: system 70000 gives folder 4464.
    ch.frame.SetFolder(static_cast<std::uint16_t>(id_sistema & 0xFFFF));
    ch.frame.SetFileName(ProgrammeFileName(id_sistema));
    if (!WriteRequest(ch, reqFileRun))
        return Ended(ch, StepResult::BuildFailed);
    WaitParsed(ch, {reqFileRun}, true, ackMs);
    // onAck runs whether or not the acknowledgement arrived within ackMs.
    if (onAck)
        onAck();
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < boundMs) {
        if (const StepResult r = Interrupted(ch); r != StepResult::Ok)
            return r;
        // Silent waits and acknowledgement frames only use up time against boundMs.
        if (!WaitParsed(ch, {ansProgramLoaded, ansProgramRefused}, false, loadMs) || ch.frame.Ack())
            continue;
        if (ch.frame.cmd() == ansProgramRefused)
            return StepResult::Refused;
        if (ch.frame.cmd() == ansProgramLoaded) {
            ch.frame.BuildAck(ansProgramLoaded);
            ch.serial.Write(ch.frame.Frame);
            return StepResult::Ok;
        }
    }
    return Ended(ch, StepResult::NoAnswer);
}

StepResult ReadVersion(StepChannel& ch, int ms, int busyPauseMs, int boundMs) {
    // Only a version read in this session is shown.
    ch.frame.SetVersaoSW(QString());
    QElapsedTimer t;
    t.start();
    do {
        if (const StepResult r = Interrupted(ch); r != StepResult::Ok)
            return r;
        WriteRequest(ch, reqVersion);
        // A silent read leaves the request's code in the codec: the loop ends as on an answer.
        ReadParsed(ch, ms);
        // Ended still reports Closed or Cancelled in place of Ok.
        if (ch.frame.cmd() == ansVersion)
            return Ended(ch, StepResult::Ok);
        if (ch.frame.cmd() == ansBusy)
            ch.pause(busyPauseMs);
    } while (t.elapsed() < boundMs);
    // Once the bound has passed, a scanner last seen busy gives Busy rather than NoAnswer.
    return Ended(ch, ch.frame.cmd() == ansBusy ? StepResult::Busy : StepResult::NoAnswer);
}

StepResult SelectModel(StepChannel& ch, std::uint16_t codigoModeloDiag, int ms, int tries) {
    for (int i = 0; i < tries; ++i) {
        if (const StepResult r = Interrupted(ch); r != StepResult::Ok)
            return r;
        ch.frame.SetCodigoModeloDiag(codigoModeloDiag);
        WriteRequest(ch, reqSelectModel);
        // Failed reads, acknowledgements and any answer other than refused or accepted each use up
        // a try.
        if (!ReadParsed(ch, ms) || ch.frame.Ack())
            continue;
        if (ch.frame.cmd() == ansModelRefused)
            return StepResult::Refused;
        if (ch.frame.cmd() == ansModelAccepted)
            return StepResult::Ok;
    }
    return Ended(ch, StepResult::NoAnswer);
}

StepResult SendAndReadOne(StepChannel& ch, std::uint8_t cmd, int ms) {
    if (!WriteRequest(ch, cmd))
        return Ended(ch, StepResult::BuildFailed);
    // The reply is left in the codec for the caller; a missing reply does not fail the step.
    ReadParsed(ch, ms);
    return Ended(ch, StepResult::Ok);
}

StepResult StartLink(StepChannel& ch, int readMs, int boundMs) {
    WriteRequest(ch, reqStartLink);
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < boundMs) {
        if (const StepResult r = Interrupted(ch); r != StepResult::Ok)
            return r;
        const qint64 left = boundMs - t.elapsed();
        // Each read waits at most for the time left. With readMs 10000 and boundMs 30000, a read
        // begun at 25000 ms waits at most 5000.
        if (ReadParsed(ch, static_cast<int>(std::min<qint64>(readMs, left))) && ch.frame.Ack() &&
            ch.frame.cmd() == reqStartLink)
            return StepResult::Ok;
    }
    return Ended(ch, StepResult::NoAnswer);
}
