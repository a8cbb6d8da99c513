#pragma once

// The receiving thread of the live screens (the parameter tiles and the charts): the only reader
// of the port while a live screen streams. It reads one frame at a time under the channel lock,
// hands values to its screen through a queue that keeps the newest value of each parameter, and
// scanner messages through the shared hand-over; it never touches widgets or databases, and
// holds no lock while its screen shows a dialog. The screen asks it to stop; it then sends the
// stop request and ends on its acknowledgement, or a bounded time after it.

#include "link/TPIDResultList.h"
#include "live/LiveTimeouts.h"
#include "session/ReceivingThread.h"
#include "session/ScannerMessages.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// Values read since the screen last took them: the newest entry of each parameter code, in
// the order the codes first came. Filled by the reader, drained on the main thread.
class LiveValueQueue {
public:
    // True when the queue was empty: the caller then schedules a drain.
    bool Push(const std::vector<TPIDResult>& entries);
    std::vector<TPIDResult> Take();

private:
    std::mutex fMutex;
    std::vector<TPIDResult> fEntries;
};

// What the reader asks of its screen. Every call runs on the main thread.
class LiveReaderHost {
public:
    virtual ~LiveReaderHost() = default;
    // Values, in the order read (queued; the reader does not wait).
    virtual void ProcessaParams(const std::vector<TPIDResult>& values) = 0;
    // The reader waits for these; it holds no lock meanwhile.
    virtual void ProcessDiagMessages(const ScannerMessage& m) = 0;
    virtual void RemoveDiagMessages() = 0;
    virtual void ProcessaProtocoloInativo() = 0;
    virtual void ProcessaDisconectado() = 0;
    // The port was found closed (queued).
    virtual void PortLost() = 0;
};

class LiveReader : public ReceivingThread {
public:
    enum Status : int { Ended = 0, Reading = 1, StopAsked = 9, StopSent = 10 };

    // host lives on the main thread; context is its QObject (the screen).
    LiveReader(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, LiveReaderHost& host,
               QObject* context, const LiveTimeouts& timeouts);
    ~LiveReader() override;

    // Raises the status to reading, then starts the thread.
    void Begin();
    // Asks for the stop: only a reading thread moves to "stop asked"; an ended one stays ended.
    void FinalizaContinuo();
    bool Running() const { return FStatus.load() > 0; }
    int status() const { return FStatus.load(); }
    // Asks for the stop and keeps the main thread's events turning (user input excluded) until
    // the thread has ended, at most boundMs; then it is interrupted and joined.
    void StopAndWait(int boundMs);

    // Value frames read and handed over, for the measurements.
    std::uint64_t FramesHandled() const { return FFrames.load(); }

protected:
    void run() override;

private:
    enum class Next { GoOn, End };
    Next Handle();
    void SendStop();
    void DeliverValues();

    LiveReaderHost& FHost;
    LiveTimeouts FTimeouts;
    std::atomic<int> FStatus{Ended};
    std::atomic<std::uint64_t> FFrames{0};
    std::shared_ptr<LiveValueQueue> FQueue = std::make_shared<LiveValueQueue>();
};
