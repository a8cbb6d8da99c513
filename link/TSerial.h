#pragma once

// The program's one connection to the scanner: a serial port opened raw at 57600 8N1, a reader
// thread that drains it into a 4 MiB receive queue, framed and raw reads with time-outs, writes
// with a deadline, the channel lock, the port search and the USB plug notifications.

#include "link/DeviceMonitor.h"
#include "link/LinkTimeouts.h"
#include "link/PortSearch.h"
#include "link/ReceiveQueue.h"
#include "link/TBufferCom.h"
#include "link/TrafficSink.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <span>
#include <thread>
#include <vector>

enum TStopbits { sbOne, sbTwo };
enum TParity { paNone, paOdd, paEven };
enum TDatabits { db8, db9 };

class TSerial {
public:
    using TNotifyEvent = std::function<void(TSerial& sender)>;

    TSerial();
    ~TSerial();
    TSerial(const TSerial&) = delete;
    TSerial& operator=(const TSerial&) = delete;

    // Opens the device path Porta (closing any open port first); false when it cannot be opened
    // or configured, and then the channel is closed.
    bool Open(const QString& Porta);
    void Close();
    bool Connected() const;
    void Purge();
    void PurgeAll();
    int BytesIn() const;

    bool Write(const TBufferCom& b);
    // Writes the first size bytes of b raw; false, writing nothing, when b holds fewer.
    bool WriteEx(const TBufferCom& b, int size);
    bool WriteBuf(const void* buf, int size);
    bool WriteChar(std::uint8_t c);

    // Reads one frame with a valid checksum into Buf (grown when shorter than the frame).
    // The checksum is checked here, not left to the codec's Parse: a head whose frame does not
    // check out is skipped a byte at a time until a whole valid frame starts (resynchronisation,
    // logged as "RESYNC"), which is how the channel finds frame boundaries again after noise, a
    // lost byte or a half frame. A frame with a bad checksum is therefore never returned; for its
    // reader it is a frame that did not come, as a failed Parse would be.
    bool ReadFrame(TBufferCom& Buf, int timeout);
    bool ReadFrame(TBufferCom& Buf, int timeout, int timeout2);
    // Reads frames until one whose command (isAck: acknowledged command) is in Cmd.
    bool WaitFrame(TBufferCom& Buf, const std::vector<std::uint8_t>& Cmd, bool isAck, int timeout);
    // Raw read of up to b.size() bytes; the number read, 0 on time-out.
    int ReadEx(TBufferCom& b, int timeout);
    // Raw read of what has arrived, up to b.size() bytes: waits up to timeout for a first byte,
    // never for more. The number read, 0 on time-out.
    int ReadArrived(TBufferCom& b, int timeout);

    // Takes the channel lock; timeout in ms, 0 waits as long as it takes. On the main thread the
    // wait keeps processing events other than user input.
    bool WaitForLock(int timeout);
    void Lock() { WaitForLock(0); }
    void Unlock();
    // Calls blocked now on received bytes or on the channel lock; lets a test act while a read or
    // a lock waits.
    int Blocked() const { return blocked_.load(); }
    // Logs, as a traffic line, that a wait for an answer of askedMs ran out with the port open.
    void LogTimeOut(int askedMs) const;

    // Port search and USB notifications.
    void BuscaPortas();
    // Starts the udev notifications; needs the main thread's event loop.
    bool USBRegister();
    bool USBRegister(std::unique_ptr<DeviceMonitor> monitor);
    void USBUnregister();

    int Baudrate() const { return fBaudrate; }
    void SetBaudrate(int v) { fBaudrate = v; }
    TStopbits Stopbits() const { return fStopbits; }
    TParity Parity() const { return fParity; }
    TDatabits Databits() const { return fDatabits; }
    int Handle() const { return fHandle.load(); }
    const QStringList& Portas() const { return fPortas; }
    TTipoScanner TipoScanner() const { return fTipoScanner; }
    void SetTipoScanner(TTipoScanner v) { fTipoScanner = v; }
    const QString& VID() const { return fVID; }
    const QString& PID() const { return fPID; }
    const QString& cVID() const { return FcVID; }
    void SetcVID(const QString& v) { FcVID = v; }
    const QString& CPID() const { return FCPID; }
    void SetCPID(const QString& v) { FCPID = v; }
    bool Debug() const { return FDebug.load(); }
    void SetDebug(bool v) { FDebug.store(v); }
    // Where Debug lines go; the sink must outlive the channel or be reset first.
    void SetTrafficSink(TrafficSink* sink) { sink_.store(sink); }

    TNotifyEvent OnUSBArrival;
    TNotifyEvent OnUSBRemove;

    LinkTimeouts Timeouts;

private:
    using Clock = std::chrono::steady_clock;

    void CloseChannel();
    void CloseLocked();
    void ReaderLoop(int fd, std::uint64_t session);
    void DeviceLost(int fd, std::uint64_t session);
    bool WriteBytes(const std::uint8_t* p, std::size_t n);
    // Flushes the driver's queues (TCIFLUSH or TCIOFLUSH) and the receive queue; logs line.
    void DiscardQueued(int driverQueues, const QString& line);
    template <class Pred>
    bool WaitQueue(std::unique_lock<std::mutex>& lk, Clock::time_point deadline,
                   std::uint64_t session, bool wasOpen, Pred ready);
    std::size_t NextValidFrameOffset() const;
    void OnDeviceChange(const UdevProperties& props);
    bool IsOpenPort(const QStringList& nodes) const;
    void LogLine(const QString& s) const;
    void LogIn(std::span<const std::uint8_t> frame) const;
    void LogOut(std::span<const std::uint8_t> frame) const;

    std::atomic<int> fHandle{-1};
    int fBaudrate = 57600;
    TStopbits fStopbits = sbOne;
    TParity fParity = paNone;
    TDatabits fDatabits = db8;
    QStringList fPortas;
    TTipoScanner fTipoScanner = tsUSB;
    QString fPID = QStringLiteral("2001;2015;0033");
    QString fVID = QStringLiteral("2956;0461");
    std::atomic<bool> FDebug{false};
    QString FCPID;
    QString FcVID;
    std::atomic<TrafficSink*> sink_{nullptr};
    std::atomic<int> blocked_{0};

    // Channel lock.
    std::mutex FCriticalSection;
    std::condition_variable lockFreed_;
    bool FLock = false;

    // Open and close run one at a time.
    std::mutex openClose_;
    // Users of the descriptor hold it shared; it is closed only under the exclusive hold, after
    // wakeFd_ has told every user to let go.
    std::shared_mutex io_;
    int wakeFd_ = -1;

    // Receive queue and channel state.
    mutable std::mutex state_;
    std::condition_variable dataArrived_;
    std::condition_variable spaceFreed_;
    ReceiveQueue queue_;
    bool connected_ = false;
    bool stopping_ = false;
    // Changes on every open and close, so a wait notices that its channel went away.
    std::uint64_t session_ = 0;
    QString openPort_;
    QString openPortTarget_;
    std::thread reader_;

    std::unique_ptr<DeviceMonitor> monitor_;
};
