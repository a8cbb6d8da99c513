#pragma once

// What the two live screens share: the top bar, the back bar and the tool strip above a scroll
// box, the start and close timers, a wait window, the requests the screen writes while no reader
// runs, its receiving thread, and the reader's dialogs (the link lost, the scanner gone, the
// scanner's messages). Each screen keeps a state; a close asked for while one of its sequences
// runs is acted on when the sequence ends.

#include "data/TextTable.h"
#include "live/LiveReader.h"
#include "live/LiveTimeouts.h"

#include <QDialog>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QTimer;
class QToolButton;
class TFrame;
class TKeepAlive;
class TSerial;
class TfrmTop;

class LiveScreen : public QDialog, public LiveReaderHost {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Visiting, Closing };

    LiveScreen(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, const QString& texts,
               int scrollStep, QWidget* parent);
    ~LiveScreen() override;

    LiveTimeouts Timeouts;
    State state() const { return FState; }
    QString Text(const char* key) const;
    bool ReaderRunning() const { return FReader && FReader->Running(); }
    const LiveReader* reader() const { return FReader.get(); }
    // Value frames handled by every reader of this screen so far.
    std::uint64_t FramesHandled() const {
        return FHandled + (FReader ? FReader->FramesHandled() : 0);
    }
    // Waits for an answer that ran out of time, over the screen's life: what a silent scanner
    // has cost it.
    int WaitsRunOut() const { return FWaitsRunOut; }

    TfrmTop* frmTop = nullptr;
    QToolButton* btnBack = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblSistema = nullptr;
    QWidget* pnlTools = nullptr;
    QHBoxLayout* ToolsLayout = nullptr;
    QScrollArea* ScrollBox = nullptr;
    // The scroll box's contents; the tiles and charts are placed on it.
    QWidget* ScrollContents = nullptr;
    QTimer* tmrShow = nullptr;
    QTimer* tmrClose = nullptr;
    QPointer<QWidget> DiagMsgForm;

    // The reader's calls shared by both screens.
    void ProcessDiagMessages(const ScannerMessage& m) override;
    void RemoveDiagMessages() override;
    void ProcessaProtocoloInativo() override;
    void ProcessaDisconectado() override;
    void PortLost() override;
    // Back, its caption and Escape: the close sequence on the close timer.
    void BackClick();

protected:
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void reject() override;

    // The start (first tick of tmrShow) and the close (tmrClose) of the screen.
    virtual void Start() = 0;
    virtual void CloseSequence() = 0;
    // Texts and captions of the screen's own widgets in the table's language.
    virtual void Retranslate() = 0;

    // One request while no reader runs: writes it and waits for one of `awaited` (isAck: its
    // acknowledgement), dropping other frames. False when none came in time; the answer is left
    // in the codec. Once two requests in a row have gone unanswered, the next ones until the
    // reader starts are written without waiting.
    bool Exchange(std::uint8_t cmd, const std::vector<std::uint8_t>& awaited, bool isAck);
    // Adds a parameter to the stream; true when the scanner refused it. Input still waiting (a
    // late answer of an earlier request) is dropped first, so it is not taken for this one's.
    bool AddParamRequest(int code);

    // A tool strip button that acts only while the screen runs: pressed during the start, a
    // chart visit or the close, it does nothing.
    void ConnectWhileRunning(QAbstractButton* button, std::function<void()> act);

    void ShowWait(const QString& text);
    void SetWaitCaption(const QString& caption);
    void FreeWait();

    void StartReader();
    // Stops the reader (bounded) and frees it.
    void StopReader();

    // Runs a close that was asked for during a sequence; the screen's state is Running again.
    void SequenceEnded();
    void Finish();
    void SetLanguage(int language);
    int Language() const { return FLanguage; }

    TSerial& FSerial;
    TFrame& FFrame;
    TKeepAlive& FKeepAlive;
    State FState = State::Idle;
    bool FCloseAsked = false;

private:
    void BuildFrame(int scrollStep);
    void tmrShowTimer();
    void tmrCloseTimer();

    TextTable FTexts;
    int FLanguage = 1;
    std::unique_ptr<LiveReader> FReader;
    std::uint64_t FHandled = 0;
    // Requests of the current sequence unanswered in a row (the port still open).
    int FUnanswered = 0;
    int FWaitsRunOut = 0;
    QPointer<QWidget> FWait;
    bool FHolding = false;
};
