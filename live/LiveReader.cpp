#include "live/LiveReader.h"

#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/TFrame.h"
#include "link/TKeepAlive.h"
#include "link/TSerial.h"
#include "session/ReaderTurns.h"
#include "session/SessionSteps.h"

#include <QCoreApplication>
#include <QElapsedTimer>

bool LiveValueQueue::Push(const std::vector<TPIDResult>& entries) {
    const std::lock_guard lock(fMutex);
    const bool wasEmpty = fEntries.empty();
    for (const TPIDResult& e : entries) {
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
    return std::exchange(fEntries, {});
}

LiveReader::LiveReader(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, LiveReaderHost& host,
                       QObject* context, const LiveTimeouts& timeouts)
    : FSerial(serial), FFrame(frame), FKeepAlive(keepAlive), FHost(host), FContext(context),
      FTimeouts(timeouts) {}

LiveReader::~LiveReader() {
    requestInterruption();
    wait();
}

void LiveReader::Begin() {
    FStatus = Reading;
    start();
}

void LiveReader::FinalizaContinuo() {
    int expected = Reading;
    FStatus.compare_exchange_strong(expected, StopAsked);
}

void LiveReader::StopAndWait(int boundMs) {
    FinalizaContinuo();
    QElapsedTimer waited;
    waited.start();
    // The reader may be waiting for a call to the main thread at this moment.
    while (Running() && waited.elapsed() < boundMs)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
    requestInterruption();
    while (!wait(10))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void LiveReader::OnUiBlocking(const std::function<void()>& call) {
    QMetaObject::invokeMethod(FContext, call, Qt::BlockingQueuedConnection);
}

void LiveReader::run() {
    TBufferCom buf(frameformat::kReceiveBuffer);
    QElapsedTimer sinceStop;
    while (!isInterruptionRequested()) {
        if (!FSerial.Connected()) {
            QMetaObject::invokeMethod(
                FContext, [host = &FHost] { host->PortLost(); }, Qt::QueuedConnection);
            break;
        }
        if (FSerial.BytesIn() < 1) {
            QThread::msleep(1);
        } else {
            if (!TakeLockInSlices(FSerial, *this))
                break;
            Next next = Next::GoOn;
            std::fill(buf.begin(), buf.end(), 0);
            if (FSerial.ReadFrame(buf, FTimeouts.FrameHeadMs, FTimeouts.FrameTailMs)) {
                FKeepAlive.Reset();
                if (FFrame.Parse(buf.data(), static_cast<int>(frameformat::FrameLength(buf))))
                    next = Handle(); // releases the lock
                else
                    FSerial.Unlock();
            } else {
                FSerial.Unlock();
            }
            if (next == Next::End)
                break;
        }
        int asked = StopAsked;
        if (FStatus.compare_exchange_strong(asked, StopSent)) {
            SendStop();
            sinceStop.start();
        }
        if (FStatus.load() == StopSent && sinceStop.elapsed() >= FTimeouts.StopAckBoundMs)
            break;
        KeepAliveCheck();
    }
    FStatus = Ended;
}

// Called with the lock held; every path releases it.
LiveReader::Next LiveReader::Handle() {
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
        TPIDResultList& list = FFrame.PIDResults;
        std::vector<TPIDResult> values;
        for (int i = 0; i < list.UsedEnd(); ++i) {
            const TPIDResult& e = list.PIDS[static_cast<std::size_t>(i)];
            if (e.isUsed != 0)
                values.push_back(e);
        }
        list.Clear();
        FSerial.Unlock();
        ++FFrames;
        if (FQueue->Push(values))
            DeliverValues();
        return Next::GoOn;
    }
    case ansLinkInactive:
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
            const std::vector<TPIDResult> values = queue->Take();
            if (!values.empty())
                host->ProcessaParams(values);
        },
        Qt::QueuedConnection);
}

void LiveReader::SendStop() {
    if (FSerial.WaitForLock(FTimeouts.LockMs)) {
        WriteRequest(FSerial, FFrame, reqStopStream);
        FSerial.Unlock();
    }
}

void LiveReader::KeepAliveCheck() {
    KeepAliveTurn(FSerial, FFrame, FKeepAlive, FTimeouts.LockMs,
                  [this] { OnUiBlocking([this] { FHost.ProcessaDisconectado(); }); });
}
