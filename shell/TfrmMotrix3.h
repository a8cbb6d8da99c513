#pragma once

// The main window: top bar, navigation row with the breadcrumb, the tile area where the
// catalogue screens and pages are built, the side panel with the style choice, the status bar.

#include "net/NetTimeouts.h"
#include "shell/InfoFrames.h"
#include "shell/TfrmAdaptador.h"
#include "shell/TparametroFrame.h"
#include "ui/BuscaAutomatica.h"
#include "ui/DiagInputs.h"
#include "ui/WindowMessages.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QUrl>
#include <QWidget>

#include <array>
#include <functional>
#include <memory>

class QCheckBox;
class QComboBox;
class NoticePoller;
class NoticePopup;
class QLabel;
class QNetworkAccessManager;
class QScrollArea;
class QStatusBar;
class QThread;
class QTimer;
class QToolButton;
class RecentSystemsScreen;
struct SistemaRow;
class ScannerDetection;
class TfrmTop;
class UpdateCheck;

class TfrmMotrix3 : public QWidget {
    Q_OBJECT
public:
    // Creates the shared objects in order (Lang, Frame, Serial, DM, DM2, DiagFLX), reads
    // "theme.ini" and arms the port search. A catalogue that cannot be opened is reported once,
    // after the first showing, and the program goes on without it; so is a damaged settings file
    // or usage log that was set aside and replaced.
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
    // The automatic search's entries of the systems screen, one per system kind shown.
    QList<TBuscaAutomatica> BuscasAutomaticas;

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
    // A system-kind tile of the systems screen (message 508, WParam the entry's index).
    void BuscaAutomatica(const WindowMessage& m);
    // "Executar diagnóstico": the diagnosis screen for the page's vehicle and the tile's adapter;
    // refused while the recorder, an identification or a session holds the scanner.
    void ExecutaDiagnostico(const TAdaptadorSelecao& selecao);

    // Back on each level: model groups to makes, models to model groups, systems to models,
    // the system page to systems (or to the generic group).
    void GrupoModeloClickBack();
    void ModeloClickBack();
    void SistemaClickBack();
    void SistemaInfoClickBack();

    void btnHomeClick();
    void btnBackClick();
    void btnMenuClick();
    void MontaCaminhoMenu();
    void EstiloChange(const QString& name);
    // One scroll increment of the tile area.
    void ScrollTiles(bool right);

    // The close image: stops the workers, frees the databases, writes "theme.ini", closes.
    // Closing by the window manager or the session, and the application's quit (SIGTERM), do
    // the same.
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
    // Lets the system-kind tiles open the automatic search.
    void ConnectBuscaAutomatica(
        std::function<void(QWidget* parent, const QList<TBuscaAutomatica>&, int index)> open);

    // The update check and the notices. Both start when the event loop first runs, so tests can
    // shorten ServerTimeouts right after creating the window. Without server addresses in the
    // read-only configuration file nothing is requested.
    NetTimeouts ServerTimeouts;
    // Opens a notice's link (the system's browser by default).
    std::function<void(const QUrl&)> OpenNoticeLink;
    // The last notice received.
    QString Notification;
    // The update offer (WM_DO_UPDATE); it waits while the scanner or a dialog is busy.
    void doUpdate();
    void MostraNotificacao();
    // The notice on screen, if any.
    NoticePopup* NoticeWindow() const;
    bool UpdateCheckRunning() const;
    bool NoticesPolling() const;
    bool NoticeRequestRunning() const;
    // A finished update asks for a new copy once this one has ended.
    bool RestartRequested() const { return FRestart; }

Q_SIGNALS:
    // The recordings tile (WM_APP+507): open a stored recording.
    void GraficoVLMRequested();
    // An adapter tile's "Programar VLM" (WM_APP+520); the ticked rows are in ParametroFrame().
    void ProgramarVLMRequested(const TAdaptadorSelecao& selecao);
    // "Executar diagnóstico" with the screen's inputs.
    void DiagnosticoRequested(const TDiagInputs& inputs);
    // A system-kind tile: the automatic search over entry index.
    void BuscaAutomaticaRequested(const QList<TBuscaAutomatica>& entries, int index);

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Installed on the application, so the window sees its widgets' events before they do:
    // Left and Right scroll the tile area whichever child has the focus, the wheel over the
    // tile area scrolls it, and presses on the tile area within the double-click interval after
    // it was rebuilt are dropped (a double click never reaches the next screen's tile).
    bool eventFilter(QObject* watched, QEvent* event) override;

private Q_SLOTS:
    void HandleMessage(const WindowMessage& m);

private:
    // The window's text table (ScreenText).
    static inline const QString kTable = QStringLiteral("TfrmMotrix3");

    void BuildWidgets();
    void CreateSharedObjects();
    void CreateDetection();
    void FormShow();
    using BackHandler = void (TfrmMotrix3::*)();
    void ShowNavigation(bool visible, BackHandler backHandler);
    void LimpaTiles();
    void FinishTiles();
    QLabel* AddNotice(const QString& text, QPoint at);
    // The systems screen's system-kind tiles, in a column right of the system tiles.
    void AddSearchTiles(const QList<SistemaRow>& rows, const QStringList& captions,
                        const QList<QPoint>& positions);
    void ReportCatalogueOnce();
    // That the catalogue could not be opened, and where it was looked for.
    QString CatalogueNotice() const;
    void StopWorkers();
    void StartServerTraffic();
    void StopServerTraffic();
    // The recorder, an identification or a session (a programming run, a scanner screen) holds
    // the scanner.
    bool ScannerInUse() const;
    // Tells the user that the scanner is in use (the action was not started).
    static void ReportScannerInUse();
    // A download, a programming run, an identification, a modal dialog or a scanner screen.
    bool UpdateMustWait() const;
    void RunUpdateWizard();
    void FreeDatabases();
    // What the close image does before closing; once.
    void ShutDown();
    // A settings file or usage log that was set aside at start, once each.
    void ReportSetAsideOnce();
    void PlaceSidePanel();
    // The pictures of the top bar and the navigation row, in the active style's variant.
    void LoadBarPictures();

    QWidget* FTiles = nullptr;
    QWidget* FBody = nullptr;
    BackHandler FBackHandler = nullptr;
    // Restarted whenever the tile area has been rebuilt.
    QElapsedTimer FRebuilt;
    quint64 FGeneration = 1;
    QString FCatalogueError;
    bool FCatalogueReported = false;
    QString FSettingsSetAside;
    QString FLogSetAside;
    bool FShutDown = false;
    QPointer<QWidget> FCatalogueNotice;
    QPointer<TparametroFrame> FParametros;
    QPointer<TinfoFalhasFrame> FInfoFalhas;
    QList<QPointer<QThread>> FWorkers;
    RecentSystemsScreen* FRecent = nullptr;
    ScannerDetection* FDetection = nullptr;
    bool FRecorderConnected = false;
    QNetworkAccessManager* FNet = nullptr;
    UpdateCheck* FUpdateCheck = nullptr;
    NoticePoller* FNotices = nullptr;
    QPointer<NoticePopup> FNoticePopup;
    QUrl FControlUrl;
    // The version the update check offered; empty until it offers one.
    QString FOfferedVersion;
    bool FOfferShown = false;
    bool FRestart = false;
    // The wizard's language, chosen from the settings at start.
    int FUpdateLanguage = 1;
};

// The main window of the run.
extern TfrmMotrix3* frmMotrix3;
