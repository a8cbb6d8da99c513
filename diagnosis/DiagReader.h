#pragma once

// The diagnosis screen's receiving thread: reads the scanner's frames one at a time under the
// channel lock, parses them with the shared codec and hands what the screen must show to the
// screen on the main thread, waiting for each call. It never touches widgets or databases and
// holds no lock while the screen shows a dialog for it.

#include "session/DiagTimeouts.h"
#include "session/ReceivingThread.h"
#include "session/ScannerMessages.h"

#include <atomic>
#include <functional>

// What the reader asks of its screen; every call runs on the main thread while the reader waits.
class DiagReaderHost {
public:
    virtual ~DiagReaderHost() = default;
    virtual void CodigoUCE() = 0;
    virtual void InfoTxt() = 0;
    virtual void ConfiguraParametros() = 0;
    virtual void MostraFalhas() = 0;
    virtual void FimApagaFalhas() = 0;
    virtual void HabilitaBotoes() = 0;
    virtual void ProtocoloAtivo() = 0;
    // The dialog of a link answer 0x41, 0x3D, 0x3F, or of the request refused 0x3E (which also
    // enables the controls). Runs while the reader holds no lock.
    virtual void ProtocolDialog(std::uint8_t cmd) = 0;
    // The keep-alive gave up: the message window goes and the "disconnected" dialog is shown.
    virtual void Disconectado() = 0;
    virtual void ProcessDiagMessages(const ScannerMessage& m) = 0;
    virtual void RemoveDiagMessages() = 0;
    // Switches the close timer on.
    virtual void RequestClose() = 0;
};

class DiagReader : public ReceivingThread {
public:
    // host lives on the main thread; context is its QObject (the screen).
    DiagReader(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, DiagReaderHost& host,
               QObject* context, const DiagTimeouts& timeouts);
    ~DiagReader() override;

    // Raises the running flag, then starts the thread: a stop asked for at once still waits.
    void Begin();
    // For a reader started again after another screen served the port: the link answered long
    // ago, so its answer is not awaited.
    void SetLinkAnswered() { FLinkAnswered = true; }
    // Asks the reader to stop and keeps the main thread's events turning (user input excluded)
    // until it has finished the frame in hand and ended. At once when it already ended.
    void StopAndWait();
    bool IsRunning() const { return FRunning.load(); }

protected:
    void run() override;

private:
    enum class Next { GoOn, End };

    Next Handle();
    Next AfterLinkLost(std::uint8_t cmd, bool closeScreen);
    void WatchKeepAlive();
    void OnUi(const std::function<void()>& call) { OnUiBlocking(call); }

    DiagReaderHost& FHost;
    DiagTimeouts FTimeouts;
    std::atomic<bool> FRunning{false};
    // Whether the link answered its request (0x40, 0x41, 0x3D or 0x3F) in this session.
    bool FLinkAnswered = false;
};
