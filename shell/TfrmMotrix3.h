#pragma once

// The main window: top bar, navigation row with the breadcrumb, the tile area where the
// catalogue screens and pages are built, the side panel with the style choice, the status bar.

#include "shell/InfoFrames.h"
#include "shell/TfrmAdaptador.h"
#include "shell/TparametroFrame.h"
#include "ui/DiagInputs.h"
#include "ui/WindowMessages.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QScrollArea;
class QStatusBar;
class QThread;
class QTimer;
class QToolButton;
class RecentSystemsScreen;
class ScannerDetection;
class TfrmTop;

class TfrmMotrix3 : public QWidget {
    Q_OBJECT
public:
    // Creates the shared objects in order (Lang, Frame, Serial, DM, DM2, DiagFLX), reads
    // "theme.ini" and arms the port search. A catalogue that cannot be opened is reported once,
    // after the first showing, and the program goes on without it.
    explicit TfrmMotrix3(QWidget* parent = nullptr);
    ~TfrmMotrix3() override;

    // Navigation state and selection.
    int MState = 0;
    int id_empresa = 0;
    int id_montadora = 0;
    int id_grupomodelo = 0;
    int id_modelo = 0;
    int id_sistema = 0;
    QString str_montadora;
    QString str_grupomodelo;
    QString str_modelo;
    QString str_sistema;

    TfrmTop* frmTop = nullptr;
    QToolButton* btnMenu = nullptr;
    QToolButton* btnBack = nullptr;
    QToolButton* btnHome = nullptr;
    QLabel* Label5 = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QWidget* SV = nullptr;
    QComboBox* Estilo = nullptr;
    QCheckBox* cbSnd1 = nullptr;
    QStatusBar* SB = nullptr;
    std::array<QLabel*, 5> SBPanels{};
    // The port search's timer (the scanner detection's own).
    QTimer* TmrRead = nullptr;

    // The widget holding the tiles or the page frames, in creation order.
    QWidget* TileArea() const { return FTiles; }
    int TileAreaHeight() const;
    bool CatalogueAvailable() const;
    QString CatalogueError() const { return FCatalogueError; }

    // The system page's parameter list while the page is shown, else nullptr.
    TparametroFrame* ParametroFrame() const { return FParametros.data(); }

    // Sends a message to this window; it is handled after the caller returns. A message from
    // a screen that has been replaced meanwhile is dropped.
    void PostMessage(int msg, int wParam = 0, int code = 0, const QString& caption = {});

    // A worker thread of the run; closing stops it before the databases are freed.
    void RegisterWorker(QThread* worker);

    // Navigation handlers (by message number).
    void CarregaMontadora();
    void CarregaGrupoModelo(const WindowMessage& m);
    void CarregaModelo(const WindowMessage& m);
    void CarregaSistema(const WindowMessage& m);
    void CarregaSistemaInfoClick(const WindowMessage& m);
    void CarregaSistemaInfo();
    void CarregaUltimosSistemas();
    void CaracteristicaClick();
    void PesquisaFalha();
    void GraficoVLM();
    void diagClick(const TAdaptadorSelecao& selecao);
    // "Executar diagnóstico": the diagnosis screen for the page's vehicle and the tile's adapter;
    // refused while the recorder, an identification or a session holds the scanner.
    void ExecutaDiagnostico(const TAdaptadorSelecao& selecao);

    void btnHomeClick();
    void btnBackClick();
    void btnMenuClick();
    void MontaCaminhoMenu();
    void EstiloChange(const QString& name);
    // One scroll increment of the tile area.
    void ScrollTiles(bool right);

    // The close image: stops the workers, frees the databases, writes "theme.ini", closes.
    void frmTopbtnCloseClick();

    // Scanner detection; the work is the detection object's.
    void USBIn();
    void USBOut();
    void TmrReadTimer();
    void LeZentiq();
    void MostraStatus();
    ScannerDetection* Detection() const { return FDetection; }

    // The recorder: the download after an identification, and "Programar VLM" for the chosen
    // adapter tile with the rows ticked on the system page.
    void LeVLM();
    void ProgramaVLM(const TAdaptadorSelecao& selecao);

    // Lets the recordings tile and "Programar VLM" run the recorder's actions.
    // openStoredRecording shows the open dialog and the viewer.
    void ConnectRecorder(std::function<void(QWidget* parent)> openStoredRecording);
    // Lets "Executar diagnóstico" open the diagnosis screen.
    void ConnectDiagnosis(std::function<void(QWidget* parent, const TDiagInputs&)> openDiagnosis);

Q_SIGNALS:
    // The recordings tile (WM_APP+507): open a stored recording.
    void GraficoVLMRequested();
    // An adapter tile's "Programar VLM" (WM_APP+520); the ticked rows are in ParametroFrame().
    void ProgramarVLMRequested(const TAdaptadorSelecao& selecao);
    // "Executar diagnóstico" with the screen's inputs.
    void DiagnosticoRequested(const TDiagInputs& inputs);

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void HandleMessage(const WindowMessage& m);

private:
    void BuildWidgets();
    void CreateSharedObjects();
    void CreateDetection();
    void FormShow();
    void ShowNavigation(bool visible, std::function<void()> backHandler);
    void LimpaTiles();
    void FinishTiles();
    QLabel* AddNotice(const QString& text, QPoint at);
    void ReportCatalogueOnce();
    void StopWorkers();
    void FreeDatabases();
    void PlaceSidePanel();

    QWidget* FTiles = nullptr;
    QWidget* FBody = nullptr;
    std::function<void()> FBackHandler;
    quint64 FGeneration = 1;
    QString FCatalogueError;
    bool FCatalogueReported = false;
    QPointer<QWidget> FCatalogueNotice;
    QPointer<TparametroFrame> FParametros;
    QPointer<TinfoFalhasFrame> FInfoFalhas;
    QList<QPointer<QThread>> FWorkers;
    RecentSystemsScreen* FRecent = nullptr;
    ScannerDetection* FDetection = nullptr;
    bool FRecorderConnected = false;
};

// The main window of the run.
extern TfrmMotrix3* frmMotrix3;
