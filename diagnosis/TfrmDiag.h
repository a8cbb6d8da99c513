#pragma once

// The diagnosis screen: one system of one vehicle model. It opens a session with the scanner
// (start sequence on the main thread), hands the port to its reader thread, shows the control
// unit's identity, reads and clears its faults, shows the scanner's messages, and lists the
// system's parameters, adjustments and actuator tests.

#include "data/TextTable.h"
#include "diagnosis/DiagReader.h"
#include "session/DiagTimeouts.h"
#include "session/SessionSteps.h"
#include "ui/DiagInputs.h"

#include <QDialog>
#include <QPointer>
#include <QVector>

#include <memory>

class QLabel;
class QPushButton;
class QScrollArea;
class QTimer;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TfrmAtuadores;
class TfrmContinuo;
class TfrmTop;
class TFrame;
class TSerial;

// One extra question of the system, asked before the link starts.
struct TInfoAdicional {
    int codigo_info = 0;
    QString msg;
    QString btn1msg;
    int btn1cod = 0;
    QString btn2msg;
    int btn2cod = 0;
};

// The serial-number range for which the serial-debug button shows (both bounds excluded);
// unset, the button stays hidden.
struct ServiceRange {
    bool set = false;
    qint64 low = 0;
    qint64 high = 0;
};

class TfrmDiag : public QDialog, public DiagReaderHost {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Stopping };

    TfrmDiag(TSerial& serial, TFrame& frame, QWidget* parent = nullptr);
    ~TfrmDiag() override;

    // Sets the nine inputs and lblSistema; FormShow runs when the screen is shown.
    void SetInputs(const TDiagInputs& inputs);

    DiagTimeouts Timeouts;
    ServiceRange SerialDebugRange;

    // Inputs.
    int id_montadora = 0, id_grupomodelo = 0, id_modelo = 0, id_sistema = 0;
    int cAdaptador = 0;
    quint16 codigoModeloDiag = 0;
    QString progMultiplex, titulo, adaptadorimagem;

    // Groups read by FormShow.
    int codigo_grupo_falhas = 0, codigo_falhas_genericas = 0, codigo_grupo_parametros = 0,
        codigo_grupo_visualgraph = 0, codigo_grupo_ajustes = 0, codigo_grupo_atuadores = 0;
    QVector<TInfoAdicional> InfoAdicional;
    int ProgressLabelIndex = 0;
    QString DiagMsgTxt;
    QPointer<QWidget> DiagMsgForm;

    State state() const { return FState; }
    bool ReaderRunning() const { return FReader && FReader->IsRunning(); }
    QString Text(const char* key) const;

    // Widgets.
    TfrmTop* frmTop = nullptr;
    QToolButton* btnBack = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblSistema = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QWidget *InfoPanel = nullptr, *FalhasPanel = nullptr, *ParametrosPanel = nullptr,
            *AjustesPanel = nullptr, *AtuadorPanel = nullptr;
    QVector<QLabel*> ProgressImages, ProgressTexts;
    QPushButton* btnSerialDebug = nullptr;
    QLabel *lblMultiplex = nullptr, *pnlVersaoSW = nullptr, *lblInfo = nullptr;
    QTreeWidget *LVFalhas = nullptr, *LVParamVG = nullptr, *LVParamSVG = nullptr,
                *LVAjustes = nullptr, *LVAtuadores = nullptr;
    QPushButton *btnFalhas = nullptr, *btnApagaFalhas = nullptr, *btnImprimeFalhas = nullptr,
                *btnContinuo = nullptr, *btnAjustes = nullptr, *btnAtuadores = nullptr;
    QTimer *tmrInit = nullptr, *tmrClose = nullptr, *tmrFaults = nullptr;

    // Lists and buttons.
    void HabilitaBotoes() override;
    void DesabilitaBotoes();
    void LVParamVGClick(QTreeWidgetItem* item);
    void LVParamSVGClick(QTreeWidgetItem* item);
    void ConfiguraParametros() override;
    void CodigoUCE() override;
    void InfoTxt() override;
    void ScrollStrip(bool forward);

    // Start.
    void tmrInitTimer();
    void PStart();
    void PStepIt();
    void PoeMsg();
    void TiraMsg();
    void ProcessaInfoAdicional();
    void tmrCloseTimer();

    // Reader's calls.
    void MostraFalhas() override;
    void FimApagaFalhas() override;
    void ProtocoloAtivo() override;
    void ProtocolDialog(std::uint8_t cmd) override;
    void Disconectado() override;
    void ProcessDiagMessages(const ScannerMessage& m) override;
    void RemoveDiagMessages() override;
    void RequestClose() override;

    // Buttons.
    void btnBackClick();
    void btnFalhasClick();
    void btnApagaFalhasClick();
    void btnImprimeFalhasClick();
    void btnSerialDebugClick();
    // Launches: another screen serves the port while the reader is stopped.
    void btnContinuoClick();
    void btnAtuadoresClick();
    void btnAjustesClick();
    void StopReader();
    // Starts the reader again after a launch, unless the screen is closing.
    void RestartReader();
    // The live parameter screen, made at its first launch.
    std::unique_ptr<TfrmContinuo> frmContinuo;
    // The actuator and adjustment screen, made at its first launch.
    std::unique_ptr<TfrmAtuadores> frmAtuadores;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void reject() override;

private:
    void BuildWidgets();
    QWidget* MakePanel(const QString& titleKey, const QColor& line, int width);
    void Retranslate();
    bool FormShow();
    bool LoadGroups();
    bool LoadParamList(QTreeWidget* list, const QString& view, int grupo, bool svg);
    bool LoadSimpleList(QTreeWidget* list, const QString& view, int grupo);
    bool LoadQuestions();
    void PaintParamRows(QTreeWidget* list);
    void FailureExit(const QString& text);
    bool HandleStepFailure(StepResult r);
    void ShowLinkLostDialog(std::uint8_t cmd);
    bool ClearFaultTable();
    bool WriteUnderLock(std::uint8_t cmd);
    void FaultAnswerOverdue();
    void NoFaultAnswer(const char* key);
    void ShowFaultWait();
    void ExchangeWithoutReader(std::uint8_t request);
    void EndSession();
    void LaunchTest(bool atuador);

    TSerial& FSerial;
    TFrame& FFrame;
    TextTable FTexts;
    State FState = State::Idle;
    std::unique_ptr<DiagReader> FReader;
    bool FHolding = false;
    bool FClosing = false;
    int FLanguage = 1;
    int FInReaderDialog = 0;
    QString FCatalogueError;
};
