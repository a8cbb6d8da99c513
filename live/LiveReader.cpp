/*
 * Streams live parameter values from the scanner on a receiving thread and hands them to the host
 * on the context's thread. run polls the port and reads frames, and Handle dispatches each parsed
 * frame and releases the serial lock. Parameter values are merged by code into LiveValueQueue, and
 * one queued delivery is posted each time the queue goes from empty to non-empty. Stopping moves
 * FStatus from Reading to StopAsked, then StopSent, then Ended: FinalizaContinuo asks, and the
 * thread sends the stop request and ends on its acknowledgement or after StopAckBoundMs.
 */
#include "live/LiveReader.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"

#include <QElapsedTimer>

bool LiveValueQueue::Push(const std::vector<TPIDResult>& entries) {
    const std::lock_guard lock(fMutex);
    // Returns true only when the queue was empty before and holds entries now, so several pushes
    // before a Take post just one delivery.
    const bool wasEmpty = fEntries.empty();
    for (const TPIDResult& e : entries) {
        // An entry with the same codigo replaces the queued one, so only the latest value per
        // parameter reaches the host.
        auto same = std::find_if(fEntries.begin(), fEntries.end(),
                                 [&e](const TPIDResult& q) { return q.codigo == e.codigo; });
        if (same != fEntries.end())
            *same = e;
        else
            fEntries.push_back(e);
    }
    return wasEmpty && !fEntries.empty();
}

std::vector<TPIDResult> LiveValueQueue::Take() {
    const std::lock_guard lock(fMutex);
    // Leaves the queue empty, so the next Push reports the empty-to-filled change again.
    return std::exchange(fEntries, {});
}

LiveReader::LiveReader(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, LiveReaderHost& host,
                       QObject* context, const LiveTimeouts& timeouts)
    : ReceivingThread(serial, frame, keepAlive, context), FHost(host), FTimeouts(timeouts) {}

LiveReader::~LiveReader() {
    // The thread is asked to stop and joined before the members it uses are destroyed.
    requestInterruption();
    wait();
}

void LiveReader::Begin() {
    FStatus = Reading;
    StartReceiving();
}

void LiveReader::FinalizaContinuo() {
    // Only Reading becomes StopAsked. A request before Begin, or after the stop was sent, changes
    // nothing.
    int expected = Reading;
    FStatus.compare_exchange_strong(expected, StopAsked);
}

void LiveReader::StopAndWait(int boundMs) {
    FinalizaContinuo();
    JoinResponsive(boundMs);
}

void LiveReader::run() {
    TBufferCom buf(frameformat::kReceiveBuffer);
    QElapsedTimer sinceStop;
    while (!isInterruptionRequested()) {
        // A lost port is reported to the host through the context's event loop, and the loop ends.
        if (!FSerial.Connected()) {
            QMetaObject::invokeMethod(
                FContext, [host = &FHost] { host->PortLost(); }, Qt::QueuedConnection);
            break;
        }
        if (FSerial.BytesIn() < 1) {
            // With no bytes waiting, the loop sleeps 1 ms and then still runs the stop and
            // keep-alive checks below.
            QThread::msleep(1);
        } else {
            const ReadResult read = ReadParsed(buf, FTimeouts.FrameHeadMs, FTimeouts.FrameTailMs);
            if (read == ReadResult::Stopped)
                break;
            // Handle releases the lock.
            if (read == ReadResult::Parsed && Handle() == Next::End)
                break;
        }
        int asked = StopAsked;
        // Only this thread moves StopAsked to StopSent, so the stop request goes out once and the
        // timer starts with it.
        if (FStatus.compare_exchange_strong(asked, StopSent)) {
            SendStop();
            sinceStop.start();
        }
        // The loop ends StopAckBoundMs after the stop was sent, even without an acknowledgement.
        if (FStatus.load() == StopSent && sinceStop.elapsed() >= FTimeouts.StopAckBoundMs)
            break;
        KeepAliveCheck(FTimeouts.LockMs, [this] { FHost.ProcessaDisconectado(); });
    }
    FStatus = Ended;
}

// Called with the lock held; every path releases it.
LiveReader::Next LiveReader::Handle() {
    // An acknowledgement ends the stream only when it answers reqStopStream and a stop was sent;
    // any other acknowledgement continues.
    const std::uint8_t cmd = FFrame.cmd();
    if (FFrame.Ack()) {
        FSerial.Unlock();
        // Only the answer to our own stop ends the stream; a stray one is ignored.
        return cmd == reqStopStream && FStatus.load() == StopSent ? Next::End : Next::GoOn;
    }
    if (auto m = TakeScannerMessage(FSerial, FFrame)) {
        FSerial.Unlock();
        if (m->cmd == ansRemoveMessages)
            OnUiBlocking([this] { FHost.RemoveDiagMessages(); });
        else
            OnUiBlocking([this, msg = *m] { FHost.ProcessDiagMessages(msg); });
        return Next::GoOn;
    }
    switch (cmd) {
    case ansParamValues: {
        // The values are taken out of the frame before the lock is released.
        std::vector<TPIDResult> values = FFrame.PIDResults.TakeValues();
        FSerial.Unlock();
        ++FFrames;
        // Only a push that fills an empty queue posts a delivery; otherwise the pending delivery
        // will take these values too.
        if (FQueue->Push(values))
            DeliverValues();
        return Next::GoOn;
    }
    case ansLinkInactive:
        // The lock is released before the blocking host call.
        FSerial.Unlock();
        OnUiBlocking([this] { FHost.ProcessaProtocoloInativo(); });
        // The next turn finds the port closed and closes the screen.
        FSerial.Close();
        return Next::GoOn;
    default:
        FSerial.Unlock();
        return Next::GoOn;
    }
}

void LiveReader::DeliverValues() {
    QMetaObject::invokeMethod(
        FContext,
        [queue = FQueue, host = &FHost] {
            // The queue can already be empty when an earlier delivery took its entries, and then
            // the host is not called.
            const std::vector<TPIDResult> values = queue->Take();
            if (!values.empty())
                host->ProcessaParams(values);
        },
        Qt::QueuedConnection);
}

void LiveReader::SendStop() {
    // When the lock is not obtained within LockMs, no stop request is sent, and the loop ends
    // through the StopAckBoundMs check.
    if (FSerial.WaitForLock(FTimeouts.LockMs)) {
        WriteRequest(FSerial, FFrame, reqStopStream);
        FSerial.Unlock();
    }
}
