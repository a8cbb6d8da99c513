#pragma once

// The automatic search's thread: resets and identifies the scanner, then per system programs the
// adapter, loads the diagnosis programme, reads its version, selects the model, starts the link
// and listens for the control unit's identity and faults, answering the scanner's messages by
// itself. It never touches a widget or a database and never waits for the screen: what the
// screen shows is posted to it (queued, on the main thread) with copies of the answers. Every
// wait is bounded and spent in slices that check the cancel flag.

#include "data/FalhaDesc.h"
#include "search/SearchPlan.h"
#include "search/SearchTimeouts.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <atomic>
#include <functional>
#include <thread>

class QObject;
class TFrame;
class TKeepAlive;
class TSerial;
struct StepChannel;

// How a search ended.
enum class SearchEnd {
    Done,
    Cancelled,
    PortClosed,
    LinkLost,         // the watchdog gave up; the port is closed
    FirstResetFailed, // before any system
    NoScanner,        // no identity answer
    FirmwareTooOld,
    ModelRefused,
    ResetFailed, // after a system
};

// Lines a panel gets from the search, besides the literal ones.
enum class PanelNote { AdapterIncompatible, NotSupported, ProgrammeRefused, NoAnswer };

// What the search shows; called on the main thread only.
class SearchView {
public:
    virtual ~SearchView() = default;
    virtual void SystemStarted(int idx) = 0;
    virtual void ProgressStep(int idx) = 0;
    virtual void PanelLine(int idx, const QString& text) = 0;
    virtual void PanelNoteLine(int idx, PanelNote note) = 0;
    // The control unit answered: state other than waiting at the end of listening.
    virtual void Answered(int idx) = 0;
    // The faults the control unit reported, after its end of faults.
    virtual void Faults(int idx, const QList<FalhaEntry>& faults) = 0;
    // The link watchdog gave up (the port is closed already).
    virtual void LinkLost() = 0;
    virtual void Finished(SearchEnd end) = 0;
};

class SearchRun {
public:
    // view's calls are posted to context's thread; they are dropped once context is gone.
    SearchRun(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QList<SystemPlan> plans,
              const SearchTimeouts& timeouts, SearchView& view, QObject* context);
    // Cancels and waits for the thread (one wait slice at most).
    ~SearchRun();
    SearchRun(const SearchRun&) = delete;
    SearchRun& operator=(const SearchRun&) = delete;

    void Start();
    void Cancel() { FCancel.store(true); }
    bool Cancelled() const { return FCancel.load(); }

private:
    enum class Outcome { Next, Reset, Cancelled, Closed, ModelRefused, LinkLost };
    struct Listening {
        bool answered = false;   // the control unit reported (state other than waiting)
        bool faultsDone = false; // its fault list ended with 0x37
        bool linkLost = false;
    };

    void Run();
    SearchEnd Search(StepChannel& ch);
    Outcome SearchSystem(StepChannel& ch, const SystemPlan& p);
    Listening Listen(const SystemPlan& p);
    bool HandleFrame(const SystemPlan& p, Listening& l);
    void Post(std::function<void(SearchView&)> call);

    TSerial& FSerial;
    TFrame& FFrame;
    TKeepAlive& FKeepAlive;
    const QList<SystemPlan> FPlans;
    const SearchTimeouts FTimeouts;
    SearchView& FView;
    QPointer<QObject> FContext;
    std::atomic<bool> FCancel{false};
    std::thread FThread;
};
