#pragma once

// The automatic search screen: one entry of BuscasAutomaticas (a vehicle model and a list of its
// systems) is searched system by system on a worker thread; each system gets a result panel in
// the scroll box, and the progress window follows the steps. The user confirms once and may
// cancel; Back, the close image and closing the window cancel the search and close the screen
// once its thread has finished.

#include "data/TextTable.h"
#include "search/SearchPlan.h"
#include "search/SearchRun.h"
#include "search/SearchTimeouts.h"
#include "ui/BuscaAutomatica.h"

#include <QDialog>
#include <QList>
#include <QPointer>

#include <memory>

class QLabel;
class QScrollArea;
class QStatusBar;
class QTimer;
class QToolButton;
class Tdiag2Frame;
class TfrmDiagStatus;
class TfrmTop;
class TFrame;
class TSerial;

class TfrmDiag2 : public QDialog, public SearchView {
    Q_OBJECT
public:
    enum class State { Idle, Starting, Running, Ended };

    TfrmDiag2(TSerial& serial, TFrame& frame, QWidget* parent = nullptr);
    ~TfrmDiag2() override;

    // The entries and the index of the one to search; set before the screen is shown.
    QList<TBuscaAutomatica> BuscasAutomaticas;
    int id_sis = 0;
    SearchTimeouts Timeouts;

    QString DiagMsgTxt;
    QPointer<QWidget> DiagMsgForm;

    State state() const { return FState; }
    QString Text(const char* key) const;
    // The panel of system idx, once the search reached it.
    Tdiag2Frame* Panel(int idx) const;
    int PanelCount() const { return static_cast<int>(FPanels.size()); }

    TfrmTop* frmTop = nullptr;
    QToolButton* btnBack = nullptr;
    QLabel* Label5 = nullptr;
    QLabel* lblSistema = nullptr;
    QScrollArea* ScrollBox = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    TfrmDiagStatus* frmDiagStatus = nullptr;
    QTimer *tmrInit = nullptr, *tmrClose = nullptr;

    void tmrInitTimer();
    void tmrCloseTimer();
    void btnBackClick();
    // The wheel: down scrolls the panels one increment on, up one back.
    void ScrollWheel(bool down);
    // A panel's "Executar" (message 522): no action.
    void diagClick(int idx);

    bool AbrePortaComm();
    void PoeMsg();
    void TiraMsg();

    // SearchView
    void SystemStarted(int idx) override;
    void ProgressStep(int idx) override;
    void PanelLine(int idx, const QString& text) override;
    void PanelNoteLine(int idx, PanelNote note) override;
    void Answered(int idx) override;
    void Faults(int idx, const QList<FalhaEntry>& faults) override;
    void LinkLost() override;
    void Finished(SearchEnd end) override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildWidgets();
    void FormShow();
    // A message that ends the search: shown for a while; then the screen closes when asked.
    void TimedMessage(const QString& text, bool closeAfter);
    void ReleaseHold();
    void CloseScreen();
    void CancelSearch();

    TSerial& FSerial;
    TFrame& FFrame;
    TextTable FTexts;
    State FState = State::Idle;
    TBuscaAutomatica FEntry;
    QList<SystemPlan> FPlans;
    std::unique_ptr<SearchRun> FRun;
    QList<QPointer<Tdiag2Frame>> FPanels;
    QWidget* FContent = nullptr;
    int FCursor = 0;
    int FLanguage = idPortugues;
    bool FHolding = false;
    bool FCloseRequested = false;
    bool FClosing = false;
};
