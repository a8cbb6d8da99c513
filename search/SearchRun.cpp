/*
 * Runs the automatic search on its own thread. Search resets and identifies the scanner and checks
 * its firmware, then hands each plan to SearchSystem. SearchSystem programs the adapter, loads the
 * programme, reads the version, selects the model and starts the link, then Listen reads frames
 * and passes each to HandleFrame. Each system's Outcome tells Search whether to go to the next
 * plan directly, reset the scanner first, or end the search. Anything the screen should show goes
 * through Post as a queued call carrying its own copies; FCancel is the only state the two threads
 * share directly.
 */
#include "search/SearchRun.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "search/SearchRules.h"
#include "session/ScannerMessages.h"
#include "session/SessionSteps.h"
#include "session/StepChannel.h"

#include <QElapsedTimer>
#include <QMetaObject>
#include <QObject>

namespace {

// The size the frame is set to before each read of an answer.
constexpr int kReceive = static_cast<int>(frameformat::kReceiveBuffer);
// Checked once, after the identity answer: a firmware of 0x2FF ends the search with FirmwareTooOld
// before any system, while 0x300 passes.
constexpr int kMinFirmware = 0x300;

} // namespace

// The timeouts are copied into a const member, so the thread's waits stay fixed even if the
// caller's struct changes after construction.
SearchRun::SearchRun(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QList<SystemPlan> plans,
                     const SearchTimeouts& timeouts, SearchView& view, QObject* context)
    : FSerial(serial), FFrame(frame), FKeepAlive(keepAlive), FPlans(std::move(plans)),
      FTimeouts(timeouts), FView(view), FContext(context) {}

// Cancel comes before join so the thread's sliced waits and loops see the flag and return; joining
// is needed because destroying a joinable std::thread calls std::terminate.
SearchRun::~SearchRun() {
    Cancel();
    if (FThread.joinable())
        FThread.join();
}

// A second call while the thread object is joinable does nothing; since only the destructor joins,
// one SearchRun runs at most one search.
void SearchRun::Start() {
    if (FThread.joinable())
        return;
    // The thread uses this, so the object must outlive it; the destructor's join ensures that.
    FThread = std::thread([this] { Run(); });
}

// Runs on the search thread: the call is queued to the context's thread, and dropped silently when
// the context has already been destroyed.
void SearchRun::Post(std::function<void(SearchView&)> call) {
    QObject* context = FContext.data();
    if (context == nullptr)
        return;
    SearchView* view = &FView;
    QMetaObject::invokeMethod(
        context, [view, call = std::move(call)] { call(*view); }, Qt::QueuedConnection);
}

// The channel belongs to this thread. Finished is posted after Search returns, on every path, so
// the view always gets exactly one end.
void SearchRun::Run() {
    StepChannel ch =
        SlicedChannel(FSerial, FFrame, FCancel, FTimeouts.SliceMs, FTimeouts.FrameTailMs);
    const SearchEnd end = Search(ch);
    Post([end](SearchView& v) { v.Finished(end); });
}

SearchEnd SearchRun::Search(StepChannel& ch) {
    // Cancelled maps to SearchEnd::Cancelled; every other result passed here (only Closed is) maps
    // to PortClosed.
    const auto interrupted = [](StepResult r) {
        return r == StepResult::Cancelled ? SearchEnd::Cancelled : SearchEnd::PortClosed;
    };
    StepResult r = ResetScanner(ch, FTimeouts.ResetTries, FTimeouts.ResetMs);
    if (r == StepResult::Cancelled || r == StepResult::Closed)
        return interrupted(r);
    if (r != StepResult::Ok)
        return SearchEnd::FirstResetFailed;
    // Without an identity answer the gate would judge an earlier scanner's firmware.
    r = IdentifyScanner(ch, FTimeouts.IdentifyMs);
    if (r == StepResult::Cancelled || r == StepResult::Closed)
        return interrupted(r);
    if (r != StepResult::Ok)
        return SearchEnd::NoScanner;
    if (FFrame.VersaoFirmware() < kMinFirmware)
        return SearchEnd::FirmwareTooOld;

    // Before each system the cancel flag and the port are checked, so a cancel between systems
    // ends the search before SystemStarted is posted.
    for (const SystemPlan& p : FPlans) {
        if (Cancelled())
            return SearchEnd::Cancelled;
        if (!FSerial.Connected())
            return SearchEnd::PortClosed;
        const int idx = p.idx;
        Post([idx](SearchView& v) { v.SystemStarted(idx); });
        // Next goes on without a reset (nothing was sent, or the scanner refused the programme);
        // Reset falls through to the reset below, whose failure ends the search as ResetFailed
        // rather than FirstResetFailed.
        switch (SearchSystem(ch, p)) {
        case Outcome::Next:
            continue;
        case Outcome::Cancelled:
            return SearchEnd::Cancelled;
        case Outcome::Closed:
            return SearchEnd::PortClosed;
        case Outcome::ModelRefused:
            return SearchEnd::ModelRefused;
        case Outcome::LinkLost:
            return SearchEnd::LinkLost;
        case Outcome::Reset:
            break;
        }
        r = ResetScanner(ch, FTimeouts.ResetTries, FTimeouts.ResetMs);
        if (r == StepResult::Cancelled || r == StepResult::Closed)
            return interrupted(r);
        if (r != StepResult::Ok)
            return SearchEnd::ResetFailed;
    }
    return SearchEnd::Done;
}

SearchRun::Outcome SearchRun::SearchSystem(StepChannel& ch, const SystemPlan& p) {
    const int idx = p.idx;
    const auto note = [this, idx](PanelNote n) {
        Post([idx, n](SearchView& v) { v.PanelNoteLine(idx, n); });
    };
    const auto step = [this, idx] { Post([idx](SearchView& v) { v.ProgressStep(idx); }); };
    // How a step that did not get its answer ends the system.
    const auto failed = [&](StepResult r) {
        switch (r) {
        case StepResult::Cancelled:
            return Outcome::Cancelled;
        case StepResult::Closed:
            return Outcome::Closed;
        default:
            note(PanelNote::NoAnswer);
            return Outcome::Reset;
        }
    };
    // Systems the plan marks as not searchable get their note and are skipped without anything
    // being sent, so no reset is needed.
    if (p.adapterIncompatible) {
        note(PanelNote::AdapterIncompatible);
        return Outcome::Next;
    }
    if (p.notSupported) {
        note(PanelNote::NotSupported);
        return Outcome::Next;
    }

    FFrame.SetProgramacao(p.progMultiplex);
    // A false write is either the frame refusing to build the request or a write failure; only the
    // refusal is treated as a bad programming string, any other failure ends the search as a
    // closed port.
    if (!WriteRequest(ch, reqProgramAdapterEx)) {
        if (!FFrame.BuildRefused())
            return Outcome::Closed;
        // A programming string that does not give five bytes: nothing goes out.
        note(PanelNote::AdapterIncompatible);
        return Outcome::Next;
    }
    FFrame.SetFrameSize(kReceive);
    // The wait's result is not checked: only a cancel stops the system here, and a missing
    // acknowledgement still goes on to the programme load.
    ch.wait(FFrame.Frame, {reqProgramAdapterEx}, true, FTimeouts.AdapterMs);
    if (Cancelled())
        return Outcome::Cancelled;
    const QString programming = p.progMultiplex;
    Post([idx, programming](SearchView& v) { v.PanelLine(idx, programming); });

    // The step callback lets LoadProgramme advance the panel's progress while it waits. A refused
    // programme skips the system without a reset, unlike a refused model below, which ends the
    // whole search.
    StepResult r = LoadProgramme(ch, p.id_sistema, FTimeouts.ProgrammeAckMs,
                                 FTimeouts.ProgrammeLoadMs, FTimeouts.ProgrammeBoundMs, step);
    if (r == StepResult::Refused) {
        note(PanelNote::ProgrammeRefused);
        return Outcome::Next;
    }
    if (r != StepResult::Ok)
        return failed(r);
    step();

    r = ReadVersion(ch, FTimeouts.VersionMs, FTimeouts.BusyPauseMs, FTimeouts.VersionBoundMs);
    if (r != StepResult::Ok)
        return failed(r);

    r = SelectModel(ch, p.codigoModeloDiag, FTimeouts.ModelMs, FTimeouts.ModelTries);
    if (r == StepResult::Refused)
        return Outcome::ModelRefused;
    if (r != StepResult::Ok)
        return failed(r);
    // Each ProgressStep moves one progress line, so the model selection advances the panel by two.
    step();
    step();

    r = StartLink(ch, FTimeouts.LinkReadMs, FTimeouts.LinkAckBoundMs);
    if (r != StepResult::Ok)
        return failed(r);
    step();

    // The fault list is copied on this thread into a QList that the posted call captures, so the
    // main thread never reads FFrame. Faults are posted only when the end-of-faults frame arrived.
    const Listening l = Listen(p);
    if (l.answered) {
        Post([idx](SearchView& v) { v.Answered(idx); });
        if (l.faultsDone) {
            QList<FalhaEntry> faults;
            for (int i = 0; i < FFrame.Falhas.Count(); ++i)
                faults.append(FalhaEntryAt(FFrame.Falhas, i));
            Post([idx, faults](SearchView& v) { v.Faults(idx, faults); });
        }
    }
    // Whatever listening produced, a system that kept the link ends with a reset before the next
    // one.
    if (l.linkLost)
        return Outcome::LinkLost;
    return Outcome::Reset;
}

SearchRun::Listening SearchRun::Listen(const SystemPlan& p) {
    Listening l;
    // A system never shows what an earlier one left in the fault list.
    FFrame.Falhas.Clear();
    // The watchdog is enabled and restarted per system so time spent in earlier steps does not
    // count against the link.
    FKeepAlive.SetEnabled(true);
    FKeepAlive.Reset();
    // Both bounds count from the start of listening: the report's only while nothing came, the
    // whole listening's in every state.
    QElapsedTimer own;
    own.start();
    for (;;) {
        if (Cancelled() || !FSerial.Connected())
            break;
        // With the default 10.0 s this stops after 10000 ms if the control unit has not answered;
        // once it has, only ListenBoundMs applies.
        if (!l.answered && own.elapsed() > static_cast<qint64>(FTimeouts.ReportSec * 1000))
            break;
        // Reached even after an answer if the control unit never sends its end of faults or
        // link-inactive frame; the panel then gets a NoAnswer line.
        if (own.elapsed() > FTimeouts.ListenBoundMs) {
            const int idx = p.idx;
            Post([idx](SearchView& v) { v.PanelNoteLine(idx, PanelNote::NoAnswer); });
            break;
        }
        bool ended = false;
        // When the lock is not obtained within LockMs no frame is read this turn, but the watchdog
        // is still checked below.
        if (FSerial.WaitForLock(FTimeouts.LockMs)) {
            FFrame.SetFrameSize(kReceive);
            if (FSerial.ReadFrame(FFrame.Frame, FTimeouts.FrameHeadMs, FTimeouts.FrameTailMs) &&
                FFrame.Parse()) {
                // Only a frame that was read and parsed restarts the watchdog.
                FKeepAlive.Reset();
                ended = HandleFrame(p, l);
            }
            // Released before the watchdog check, which may write a probe.
            FSerial.Unlock();
        }
        if (ended)
            break;
        const KeepAliveAction a = FKeepAlive.Check();
        if (a == KeepAliveAction::SendProbe) {
            WriteRequest(FSerial, FFrame, reqKeepAlive);
        } else if (a == KeepAliveAction::GiveUp) {
            // Giving up closes the port, which also makes Search stop with LinkLost instead of
            // trying a reset.
            FSerial.Close();
            l.linkLost = true;
            Post([](SearchView& v) { v.LinkLost(); });
            break;
        }
    }
    return l;
}

// True when listening ends with this frame.
bool SearchRun::HandleFrame(const SystemPlan& p, Listening& l) {
    // Acknowledgements neither end listening nor count as an answer.
    if (FFrame.Ack())
        return false;
    const int idx = p.idx;
    switch (FFrame.cmd()) {
    // The answers chain: link active leads to a request for the identity, the identity to a
    // request for the faults, and the end of faults ends listening.
    case ansLinkActive:
        l.answered = true;
        Post([idx](SearchView& v) { v.ProgressStep(idx); });
        WriteRequest(FSerial, FFrame, reqReadEcuId);
        return false;
    case ansEcuId:
        l.answered = true;
        if (const std::optional<QString> line = IdentityLine(FFrame.UCE()))
            Post([idx, text = *line](SearchView& v) { v.PanelLine(idx, text); });
        WriteRequest(FSerial, FFrame, reqReadFaults);
        return false;
    case ansFaultsDone:
        l.faultsDone = true;
        return true;
    // The link-inactive frame is acknowledged before listening ends; faultsDone stays false, so no
    // fault list is posted.
    case ansLinkInactive:
        FFrame.BuildAck(ansLinkInactive);
        FSerial.Write(FFrame.Frame);
        return true;
    case ansMessage:
        if (const std::optional<ScannerMessage> m = TakeScannerMessage(FSerial, FFrame)) {
            // When AutoAnswer gives none, the answer code is left as the frame already holds it
            // and the answer is still sent.
            if (const std::optional<int> answer = AutoAnswer(m->msg, m->btn1, m->btn2))
                FFrame.SetDiagMsgResp(*answer);
            WriteRequest(FSerial, FFrame, reqMessageAnswer);
        }
        return false;
    case ansRemoveMessages:
        // The message is taken so it does not stay queued, but nothing is sent back.
        TakeScannerMessage(FSerial, FFrame);
        return false;
    default:
        return false;
    }
}
