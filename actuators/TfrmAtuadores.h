#pragma once

// The actuator and adjustment screen: runs one actuator test or one adjustment of the control
// unit. The diagnosis screen fills it (the test, its up to three command buttons, the parameters
// to watch) and shows it modally while its own reader is stopped. The screen selects the test,
// subscribes to the parameters, starts the stream and its receiving thread, shows the values,
// sends the button commands, shows the scanner's messages and data requests, and on Back lets the
// scanner end the test.

#include "actuators/ActuatorTimeouts.h"
#include "actuators/ParamText.h"
#include "actuators/TatuadorThread.h"
#include "data/TextTable.h"

#include <QDialog>
#include <QPointer>
#include <QRect>
#include <QVector>

#include <array>
#include <memory>
#include <optional>

class QFrame;
class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class TFrame;
class TKeepAlive;
class TSerial;

struct TParam {
    int codigo = 0;
    QString titulo;
};

class TfrmAtuadores : public QDialog, public AtuadorHost {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Closing };
    static constexpr int kRows = 9;
    static constexpr int kButtonWidth = 136;

    TfrmAtuadores(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QWidget* parent = nullptr);
    ~TfrmAtuadores() override;

    ActuatorTimeouts Timeouts;
    // The area the screen is fitted into; unset: the available area of the owner's screen.
    std::optional<QRect> AvailableArea;

    // Entry: one of the two, then ClearAllParams, AddParam per parameter, then shown modally.
    void SetAtuador(int codigo, const QString& titulo, int IniciaAtuando, int EsperaCmdSaida,
                    const QString& ComandoOn, const QString& ComandoOff, const QString& ComandoAdd);
    void SetAjuste(int codigo, const QString& titulo, int IniciaAjustando, int EsperaCmdSaida,
                   int entradaDados, const QString& ComandoOn, const QString& ComandoOff,
                   const QString& ComandoAdd);
    void ClearAllParams();
    void AddParam(int codigo, const QString& titulo);
    int ParamCount() const { return static_cast<int>(PIDS.size()); }
    int ParamIndexOf(int pid) const;

    State state() const { return FState; }
    bool ThreadRunning() const { return FThread && FThread->Running(); }
    // Waits of the screen's own exchanges that ran out of time since it was last shown: what a
    // silent scanner has cost its start and its close.
    int WaitsRunOut() const { return FWaitsRunOut; }
    QString Text(const char* key) const;

    // Fields of the test.
    int STATE = 0;
    int FCodigo = 0;
    QString FTitulo;
    int FIniciaAtuandoAjustando = 0;
    int FEsperaCmdSaida = 0;
    QString FComandoOn, FComandoOff, FComandoAdd;
    int FEntradaDados = 0;
    bool FAtuador = false;
    bool FAjuste = false;
    QVector<TParam> PIDS;
    QPointer<QWidget> DiagMsgForm;

    // Widgets.
    QWidget* Panel1 = nullptr;
    QLabel* Panel1Caption = nullptr;
    QFrame* Shape4 = nullptr;
    QToolButton* btnBack = nullptr;
    QLabel* pnlMsg = nullptr;
    // Holds the rows; scrolls only when the screen is too low for them.
    QScrollArea* ParamScroll = nullptr;
    std::array<QWidget*, kRows> ParamRows{};
    std::array<QLabel*, kRows> ParamLbl{};
    std::array<QLabel*, kRows> ParamVlr{};
    QWidget* ButtonBar = nullptr;
    QPushButton *btnAtua1 = nullptr, *btnAtua2 = nullptr, *btnAtua3 = nullptr;
    QTimer *tmrInicia = nullptr, *tmrClose = nullptr, *FechaMsg = nullptr, *Blink = nullptr,
           *tmrBackBound = nullptr;

    void btnAtuaClick(int button);
    void btnBackClick();
    void RemoveMensagens() override;
    void FechaMsgTimer();

    // The thread's calls.
    void ThreadCallBegins() override { ++FThreadCalls; }
    void ThreadCallEnds() override { --FThreadCalls; }
    void ProcessaParam(const std::vector<TPIDResult>& values) override;
    void HabilitaBotoes() override;
    void CloseAsked() override;
    void ProcessaProtocoloInativo() override;
    void ProcessaDisconectado() override;
    void ProcessaMensagem46(int diagMsg) override;
    void ProcessaMsgSinalizacao(int diagMsg) override;
    void ProcessaMensagens(const ScannerMessage& m) override;
    void ProcessaMensagensTemporizada(int diagMsg, int diagMsgTime) override;
    void ProcessaEntradaDados(int diagMsg, int tamanhoDado) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    void BuildWidgets();
    // What SetAtuador and SetAjuste share.
    void SetTest(bool atuador, int codigo, const QString& titulo, int inicia, int EsperaCmdSaida,
                 int entradaDados, const QString& ComandoOn, const QString& ComandoOff,
                 const QString& ComandoAdd);
    void FormShow();
    void PlaceButtons();
    void StopTimers();
    void tmrIniciaTimer();
    void tmrCloseTimer();
    void BlinkTimer();
    void FormClose();
    // The start's exchanges: writes the request and waits for one of `awaited`.
    bool Exchange(std::uint8_t cmd, const std::vector<std::uint8_t>& awaited, bool isAck, int ms);
    // The selection's answer: true when the scanner refused the test.
    bool SelectionRefused();
    void SetTestCode();
    bool WriteUnderLock(std::uint8_t cmd);
    // Counts a wait for an answer that ran out with the port still open.
    void WaitRanOut();
    QString MessageText(int number) const;
    QString StatusText(int status) const;
    void ShowWindow(int diagMsg);

    TSerial& FSerial;
    TFrame& FFrame;
    TKeepAlive& FKeepAlive;
    TextTable FTexts;
    State FState = State::Idle;
    std::unique_ptr<TatuadorThread> FThread;
    StatusNames FStatusNames;
    QPointer<QWidget> FWait;
    // Calls of the thread, and the screen's own waits for the lock, in progress: the close
    // waits for them.
    int FThreadCalls = 0;
    int FOwnWaits = 0;
    int FWaitsRunOut = 0;
    bool FBackAsked = false;
    bool FHolding = false;
    int FBlinkTicks = 0;
    // The signalling message's text while it blinks.
    QString FSignal;
};
