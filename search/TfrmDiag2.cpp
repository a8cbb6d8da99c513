/*
 * Holds the search screen. The first show takes the scanner hold, applies the language and starts
 * tmrInit. Every way of leaving, whether the back button, the top bar's close, a close event or
 * Escape, goes through btnBackClick: while the search is starting or running it only cancels and
 * marks FCloseRequested, otherwise CloseScreen closes the port, releases the hold and ends the
 * dialog. FClosing makes CloseScreen run once and lets the final close and reject through.
 * Messages that end the search are shown with TimedMessage, which can schedule the close through
 * tmrClose.
 */
#include "search/TfrmDiag2.h"

#include "data/ResourceHelpers.h"
#include "data/TDiagFLX.h"
#include "link/ScannerHold.h"
#include "link/TSerial.h"
#include "search/Tdiag2Frame.h"
#include "search/TfrmDiagStatus.h"
#include "ui/BackBar.h"
#include "ui/ScannerMessageView.h"
#include "ui/ShellPictures.h"
#include "ui/TfrmTop.h"

#include <QCloseEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitSearchResources() {
    Q_INIT_RESOURCE(search);
}

namespace {

constexpr int kScrollIncrement = 50;

} // namespace

TfrmDiag2::TfrmDiag2(TSerial& serial, TFrame& frame, QWidget* parent)
    : QDialog(parent), FSerial(serial), FFrame(frame) {
    // The resource must be registered before the texts are read from it; a failed load only logs a
    // warning and construction goes on.
    InitSearchResources();
    if (!FTexts.LoadFromResource(QStringLiteral(":/search/texts/search_texts.tsv")))
        qWarning("search texts: %s", qUtf8Printable(FTexts.LastError()));
    setObjectName(QStringLiteral("frmDiag2"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    BuildWidgets();

    tmrInit = new QTimer(this);
    tmrInit->setSingleShot(true);
    connect(tmrInit, &QTimer::timeout, this, &TfrmDiag2::tmrInitTimer);
    tmrClose = new QTimer(this);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, &TfrmDiag2::tmrCloseTimer);
}

// The run is reset first: its destructor cancels and joins the thread, so no search step is still
// using the port when the message window and the hold go.
TfrmDiag2::~TfrmDiag2() {
    FRun.reset();
    delete DiagMsgForm.data();
    ReleaseHold();
}

QString TfrmDiag2::Text(const char* key) const {
    return FTexts.GetTextOrDefault(QString::fromLatin1(key));
}

Tdiag2Frame* TfrmDiag2::Panel(int idx) const {
    // Null for any idx outside the list.
    return idx >= 0 && idx < FPanels.size() ? FPanels[idx].data() : nullptr;
}

void TfrmDiag2::BuildWidgets() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    frmTop = new TfrmTop(this);
    frmTop->SetCloseHandler([this] { btnBackClick(); });
    root->addWidget(frmTop);

    const BackBar bar = MakeBackBar(this, 27, [this] { btnBackClick(); });
    btnBack = bar.btnBack;
    Label5 = bar.Label5;
    lblSistema = bar.lblSistema;
    root->addWidget(bar.Panel1);
    auto* shape2 = new QFrame(this);
    shape2->setObjectName(QStringLiteral("Shape2"));
    shape2->setFixedHeight(5);
    shape2->setStyleSheet(QStringLiteral("background: navy;"));
    root->addWidget(shape2);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The content widget keeps the size code gives it and starts at 1 x 1.
    ScrollBox->setWidgetResizable(false);
    ScrollBox->verticalScrollBar()->setSingleStep(kScrollIncrement);
    ScrollBox->horizontalScrollBar()->setSingleStep(100);
    FContent = new QWidget;
    FContent->setObjectName(QStringLiteral("ScrollBoxContent"));
    FContent->resize(1, 1);
    ScrollBox->setWidget(FContent);
    // Wheel events over the scroll area are taken here, so scrolling always moves by the fixed
    // 50-pixel step.
    ScrollBox->viewport()->installEventFilter(this);
    root->addWidget(ScrollBox, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    root->addWidget(StatusBar1);

    frmDiagStatus = new TfrmDiagStatus(FTexts, this);
    // A cancel from the status form reaches the run only when one exists.
    connect(frmDiagStatus, &TfrmDiagStatus::CancelRequested, this, [this] {
        if (FRun)
            FRun->Cancel();
    });
}

void TfrmDiag2::FormShow() {
    // Without a DiagFLX object the screen uses Portuguese.
    FLanguage = DiagFLX != nullptr ? NormalizedLanguage(DiagFLX->Idioma()) : idPortugues;
    FTexts.SetLanguage(FLanguage);
    frmDiagStatus->Retranslate();
    Label5->setText(Text("Label5"));
    setWindowTitle(QStringLiteral("VLM"));
    frmTop->Preenche();
    LoadThemedButton(btnBack, QStringLiteral("btnBack"));
    // An id_sis outside BuscasAutomaticas gives an empty kind, so the picture name is "SisIcon"
    // alone.
    const QString tipo = id_sis >= 0 && id_sis < BuscasAutomaticas.size()
                             ? BuscasAutomaticas[id_sis].Tipo
                             : QString();
    // The system kind's picture takes the close picture's place; none when there is no picture.
    frmTop->btnClose->setIcon(QIcon(PngResource(QStringLiteral("SisIcon") + tipo)));
    frmTop->btnClose->setIconSize(frmTop->btnClose->size());
}

void TfrmDiag2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show from Idle starts a search; later show events, for example after a
    // minimize, do nothing.
    if (FState != State::Idle)
        return;
    FState = State::Starting;
    ScannerHold::Take();
    FHolding = true;
    FormShow();
    tmrInit->start(Timeouts.InitDelayMs);
}

// FHolding makes the release happen at most once, whether it comes from CloseScreen or the
// destructor.
void TfrmDiag2::ReleaseHold() {
    if (FHolding) {
        FHolding = false;
        ScannerHold::Release(true);
    }
}

// Leaving while the search runs cancels it; the screen closes when its thread has finished.
void TfrmDiag2::CancelSearch() {
    FCloseRequested = true;
    if (FRun)
        FRun->Cancel();
    // The status form's cancel button is pressed only while the form is shown.
    if (frmDiagStatus->isVisible())
        frmDiagStatus->btnCancelaClick();
}

void TfrmDiag2::btnBackClick() {
    if (FClosing)
        return;
    // While a search is starting or running, leaving only cancels; the screen is not closed here.
    if (FState == State::Running || FState == State::Starting) {
        CancelSearch();
        return;
    }
    CloseScreen();
}

void TfrmDiag2::closeEvent(QCloseEvent* event) {
    if (FClosing) {
        event->accept();
        return;
    }
    // The close is ignored and rerouted, so the window never closes without the cancel-or-close
    // rules of btnBackClick.
    event->ignore();
    btnBackClick();
}

void TfrmDiag2::reject() {
    if (FClosing) {
        QDialog::reject();
        return;
    }
    btnBackClick();
}

// FClosing is set first so the close and reject calls that done() may trigger are let through
// instead of being rerouted again.
void TfrmDiag2::CloseScreen() {
    if (FClosing)
        return;
    FClosing = true;
    tmrInit->stop();
    tmrClose->stop();
    TiraMsg();
    frmDiagStatus->hide();
    // The port is closed only if connected; the hold is released after the port is closed.
    if (FSerial.Connected())
        FSerial.Close();
    ReleaseHold();
    done(QDialog::Accepted);
}

void TfrmDiag2::tmrCloseTimer() {
    tmrClose->stop();
    CloseScreen();
}

void TfrmDiag2::ScrollWheel(bool down) {
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    const int position = bar->value();
    // The range is the maximum plus one page; with a maximum of 200 and a page of 100 it is 300,
    // so a position of 260 scrolling down is set to 250, which QScrollBar clamps to 200. Scrolling
    // up from 30 gives 0.
    const int range = bar->maximum() + bar->pageStep();
    if (down)
        bar->setValue(position > range - kScrollIncrement ? range - kScrollIncrement
                                                          : position + kScrollIncrement);
    else
        bar->setValue(position < kScrollIncrement ? 0 : position - kScrollIncrement);
}

void TfrmDiag2::wheelEvent(QWheelEvent* event) {
    // A negative vertical angle is the wheel turned toward the user, which scrolls down.
    ScrollWheel(event->angleDelta().y() < 0);
    event->accept();
}

bool TfrmDiag2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ScrollBox->viewport() && event->type() == QEvent::Wheel) {
        ScrollWheel(static_cast<QWheelEvent*>(event)->angleDelta().y() < 0);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmDiag2::diagClick(int idx) {
    Q_UNUSED(idx);
}

void TfrmDiag2::PoeMsg() {
    ShowMessageWindow(DiagMsgForm, LangText(QStringLiteral("IDS_0")), DiagMsgTxt);
}

void TfrmDiag2::TiraMsg() {
    RemoveMessageWindow(DiagMsgForm);
}

void TfrmDiag2::TimedMessage(const QString& text, bool closeAfter) {
    DiagMsgTxt = text;
    PoeMsg();
    // Bound to this dialog, so the timer's callback is dropped if the dialog is destroyed first;
    // with closeAfter the message is removed and the close timer then leads to CloseScreen.
    QTimer::singleShot(Timeouts.FailureMessageMs, this, [this, closeAfter] {
        TiraMsg();
        if (closeAfter)
            tmrClose->start(Timeouts.CloseDelayMs);
    });
}
