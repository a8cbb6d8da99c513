#pragma once

// The receiving thread of the actuator and adjustment screen: reads the scanner's frames one at a
// time under the channel lock, acknowledges what the scanner expects acknowledged, answers the
// stream's stop with the test's end, and hands values, messages and data requests to the screen,
// waiting for each call while it holds no lock.

#include "actuators/ActuatorTimeouts.h"
#include "link/TPIDResultList.h"
#include "session/ReceivingThread.h"
#include "session/ScannerMessages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

// What the thread asks of its screen. Every call runs on the main thread while the thread waits.
class AtuadorHost {
public:
    virtual ~AtuadorHost() = default;
    // Around every call the thread waits for.
    virtual void ThreadCallBegins() = 0;
    virtual void ThreadCallEnds() = 0;

    virtual void ProcessaParam(const std::vector<TPIDResult>& values) = 0;
    virtual void HabilitaBotoes() = 0;
    // Switches the close timer on.
    virtual void CloseAsked() = 0;
    virtual void ProcessaProtocoloInativo() = 0;
    virtual void ProcessaDisconectado() = 0;
    // 0x46 and 0x47.
    virtual void ProcessaMensagem46(int diagMsg) = 0;
    virtual void ProcessaMsgSinalizacao(int diagMsg) = 0;
    // 0x52 and 0x58 (the answer is the screen's to send), 0x54.
    virtual void ProcessaMensagens(const ScannerMessage& m) = 0;
    virtual void RemoveMensagens() = 0;
    virtual void ProcessaMensagensTemporizada(int diagMsg, int diagMsgTime) = 0;
    // The screen sends the answer 0x56.
    virtual void ProcessaEntradaDados(int diagMsg, int tamanhoDado) = 0;
};

class TatuadorThread : public ReceivingThread {
public:
    // The test the thread serves: its end command goes out with the code.
    struct Test {
        bool atuador = true;
        int codigo = 0;
    };

    TatuadorThread(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, AtuadorHost& host,
                   QObject* context, Test test, const ActuatorTimeouts& timeouts);
    ~TatuadorThread() override;

    // Raises the status, then starts the thread.
    void Begin();
    bool Running() const { return status.load() > 0; }
    // Asks the thread to stop and keeps the main thread's events turning until it has ended.
    void StopAndWait();

    // 1 while the loop runs, 0 once it has ended.
    std::atomic<int> status{0};

    // The most data bytes a 0x56 answer can carry.
    static constexpr int kMaxDataEntry = 251;

protected:
    void run() override;

private:
    // Called with the lock held; every path releases it. length is the frame's length byte.
    void Handle(int length);
    void HandleAck(std::uint8_t cmd);
    void Acknowledge(std::uint8_t cmd);
    void OnUi(const std::function<void()>& call);

    AtuadorHost& FHost;
    Test FTest;
    ActuatorTimeouts FTimeouts;
};
