/*
 * Builds the live screens' shared frame and runs their life on the main thread. Showing the screen
 * takes the scanner hold and arms tmrShow, whose tick calls the screen's Start. Back, Escape or a
 * lost port arm tmrClose, whose tick runs CloseSequence only in the Running state and otherwise
 * leaves the request for SequenceEnded. Before a reader starts, requests go through Exchange,
 * which counts waits that go unanswered in a row; once it runs, the reader calls the host methods
 * at the end of this file, and Finish clears the windows, releases the hold and closes the dialog.
 */
#include "live/LiveScreen.h"

#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "link/FrameCommands.h"
#include "link/FrameFormat.h"
#include "link/ResponsiveWait.h"
#include "link/ScannerHold.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/StripChart.h"
#include "session/SessionSteps.h"
#include "ui/BackBar.h"
#include "ui/ScannerMessageView.h"
#include "ui/ShellPictures.h"
#include "ui/TfrmTop.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitLiveResources() {
    Q_INIT_RESOURCE(live);
}

// Both timers are single-shot, and starting one that is already running moves its tick later
// instead of adding a second, so repeated Back clicks still give one close tick.
LiveScreen::LiveScreen(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, const QString& texts,
                       int scrollStep, QWidget* parent)
    : QDialog(parent), FSerial(serial), FFrame(frame), FKeepAlive(keepAlive) {
    InitLiveResources();
    // A text table that fails to load is only reported; the screen is built all the same.
    if (!FTexts.LoadFromResource(texts))
        qWarning("live screen texts: %s", qUtf8Printable(FTexts.LastError()));
    setWindowFlag(Qt::FramelessWindowHint, true);
    BuildFrame(scrollStep);

    tmrShow = new QTimer(this);
    tmrShow->setSingleShot(true);
    connect(tmrShow, &QTimer::timeout, this, &LiveScreen::tmrShowTimer);
    tmrClose = new QTimer(this);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, &LiveScreen::tmrCloseTimer);
}

// The hold is released here only when Finish has not already done so; the argument tells
// ScannerHold whether the port is no longer connected.
LiveScreen::~LiveScreen() {
    // The screens stop their reader in their own destructors, while they can still take its calls.
    Q_ASSERT(!FReader);
    RemoveMessageWindow(DiagMsgForm);
    FreeWait();
    if (FHolding)
        ScannerHold::Release(!FSerial.Connected());
}

QString LiveScreen::Text(const char* key) const {
    return FTexts.GetTextOrDefault(QString::fromLatin1(key));
}

void LiveScreen::SetLanguage(int language) {
    FLanguage = NormalizedLanguage(language);
    FTexts.SetLanguage(FLanguage);
}

void LiveScreen::BuildFrame(int scrollStep) {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    frmTop = new TfrmTop(this);
    frmTop->btnClose->hide();
    root->addWidget(frmTop);

    // The back bar's button takes the same path as Escape and PortLost's close.
    const BackBar bar = MakeBackBar(this, 27, [this] { BackClick(); });
    btnBack = bar.btnBack;
    Label5 = bar.Label5;
    lblSistema = bar.lblSistema;
    root->addWidget(bar.Panel1);
    auto* sep = new QFrame(this);
    sep->setObjectName(QStringLiteral("PnlSep"));
    sep->setFixedHeight(4);
    sep->setStyleSheet(QStringLiteral("background: #0050A0; border-radius: 2px;"));
    root->addWidget(sep);

    pnlTools = new QWidget(this);
    pnlTools->setObjectName(QStringLiteral("pnlTools"));
    ToolsLayout = new QHBoxLayout(pnlTools);
    ToolsLayout->setContentsMargins(10, 6, 10, 6);
    root->addWidget(pnlTools);

    // Scrolling is vertical only, and scrollStep becomes the bar's single step, which wheelEvent
    // reads back for every wheel turn.
    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->verticalScrollBar()->setSingleStep(scrollStep);
    ScrollContents = new QWidget;
    ScrollContents->setObjectName(QStringLiteral("ScrollContents"));
    ScrollBox->setWidget(ScrollContents);
    // The wheel over the tiles and charts scrolls by the screen's own step.
    ScrollBox->viewport()->installEventFilter(this);
    root->addWidget(ScrollBox, 1);
}

void LiveScreen::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show in the Idle state starts a run; a show in any other state leaves the sequence
    // under way alone.
    if (FState != State::Idle)
        return;
    if (!FHolding) {
        // Nothing else may search, open or identify the port while the stream runs.
        ScannerHold::Take();
        FHolding = true;
    }
    // A close asked for during an earlier run must not end this one.
    FCloseAsked = false;
    Retranslate();
    setWindowTitle(QStringLiteral("VLM"));
    frmTop->Preenche();
    frmTop->btnClose->hide();
    LoadThemedButton(btnBack, QStringLiteral("btnBack"));
    // The state stays Starting until the screen's start sequence calls SequenceEnded; a Back click
    // meanwhile is only remembered.
    FState = State::Starting;
    tmrShow->start(Timeouts.ShowDelayMs);
}

void LiveScreen::tmrShowTimer() {
    Start();
}

void LiveScreen::tmrCloseTimer() {
    // A tick in Closing or Idle does nothing, so more Back clicks do not start the close again; a
    // tick in Starting or Visiting is kept in FCloseAsked.
    if (FState == State::Closing || FState == State::Idle)
        return;
    if (FState != State::Running) {
        FCloseAsked = true;
        return;
    }
    FState = State::Closing;
    CloseSequence();
}

void LiveScreen::SequenceEnded() {
    FState = State::Running;
    // The remembered close runs at once instead of through tmrClose, whose tick has already been
    // used.
    if (FCloseAsked) {
        FCloseAsked = false;
        tmrCloseTimer();
    }
}

void LiveScreen::Finish() {
    RemoveMessageWindow(DiagMsgForm);
    FreeWait();
    // Idle comes before done, so a close tick still armed does nothing and the next show starts a
    // fresh run.
    FState = State::Idle;
    if (FHolding) {
        FHolding = false;
        ScannerHold::Release(!FSerial.Connected());
    }
    done(QDialog::Accepted);
}

void LiveScreen::reject() {
    // Escape is the back button; the window closes only through its close sequence.
    if (FState != State::Idle)
        BackClick();
}

bool LiveScreen::eventFilter(QObject* watched, QEvent* event) {
    // A chart stops the wheel from reaching what holds it, so the screen takes it there too.
    if (event->type() == QEvent::Wheel &&
        (watched == ScrollBox->viewport() || qobject_cast<StripChart*>(watched) != nullptr)) {
        // The event is taken here and consumed, so the viewport or chart does not scroll it a
        // second time by its own step.
        wheelEvent(static_cast<QWheelEvent*>(event));
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void LiveScreen::ConnectWhileRunning(QAbstractButton* button, std::function<void()> act) {
    // The state is read at each click, so one connection serves through every change of state.
    connect(button, &QAbstractButton::clicked, this, [this, act = std::move(act)] {
        if (FState == State::Running)
            act();
    });
}

void LiveScreen::BackClick() {
    // The stream's stop goes out at once, so that its answer comes while the close timer runs.
    if (FState == State::Running && FReader)
        FReader->FinalizaContinuo();
    // Each click starts the timer again; FinalizaContinuo leaves a reader that is not reading as
    // it is.
    tmrClose->start(Timeouts.CloseDelayMs);
}

void LiveScreen::wheelEvent(QWheelEvent* event) {
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    const int step = bar->singleStep();
    // One single step per wheel event whatever the delta, kept in range: with step 40 and maximum
    // 100, a turn down from 70 goes to 100, not 110, and a turn up from 10 goes to 0.
    if (event->angleDelta().y() < 0)
        bar->setValue(bar->value() > bar->maximum() - step ? bar->maximum() : bar->value() + step);
    else
        bar->setValue(bar->value() < step ? 0 : bar->value() - step);
    event->accept();
}

bool LiveScreen::Exchange(std::uint8_t cmd, const std::vector<std::uint8_t>& awaited, bool isAck) {
    // After two requests in a row went unanswered the rest of the sequence is only written: a
    // silent scanner costs two waits, not one per parameter, and the reader's probes then judge
    // the line. One late answer still lets the next request wait for its own.
    if (!WriteRequest(FSerial, FFrame, cmd) || FUnanswered >= 2)
        return false;
    // A fresh buffer for each request, so nothing from an earlier answer is read as this one.
    TBufferCom buf(frameformat::kReceiveBuffer);
    if (!WaitFrameResponsive(FSerial, buf, awaited, isAck, Timeouts.ExchangeMs)) {
        // Only waits on a port still open are counted, so a closed port alone does not make the
        // sequence write without waiting.
        if (FSerial.Connected()) {
            ++FUnanswered;
            ++FWaitsRunOut;
        }
        return false;
    }
    // Any answer clears the run, so only two silences in a row reach the limit.
    FUnanswered = 0;
    return FFrame.Parse(buf.data(), static_cast<int>(frameformat::FrameLength(buf)));
}

bool LiveScreen::AddParamRequest(int code) {
    FSerial.Purge();
    FFrame.SetPID(code);
    FFrame.SetPIDPriority(1);
    // True only for a parsed unavailable answer that is not an acknowledgement; a timeout, a
    // request written without waiting or ansParamAdded all give false.
    return Exchange(reqAddParam, {ansParamAdded, ansParamUnavailable}, false) &&
           FFrame.cmd() == ansParamUnavailable && !FFrame.Ack();
}

void LiveScreen::ShowWait(const QString& text) {
    // One wait window at a time. Events are processed so it can paint before the caller's blocking
    // work, while clicks and keys are held back so the sequence is not entered again.
    FreeWait();
    FWait = ShowMessageForm(Text("IDS_0"), text, mtInformation);
    if (FWait)
        FWait->show();
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LiveScreen::SetWaitCaption(const QString& caption) {
    if (FWait)
        FWait->setWindowTitle(caption);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void LiveScreen::FreeWait() {
    RemoveMessageWindow(FWait);
}

void LiveScreen::StartReader() {
    // The count of silences covers the sequence before a reader; it starts from zero for the one
    // after. The screen is both host and context of the new reader.
    FUnanswered = 0;
    FReader = std::make_unique<LiveReader>(FSerial, FFrame, FKeepAlive, *this, this, Timeouts);
    FReader->Begin();
}

void LiveScreen::StopReader() {
    if (!FReader)
        return;
    FReader->StopAndWait(Timeouts.JoinBoundMs);
    // The stopped reader's count is added before it is freed, so FramesHandled keeps counting
    // across readers.
    FHandled += FReader->FramesHandled();
    FReader.reset();
}

// Without the data module the lookup gets a default QSqlDatabase. The message's window is kept in
// DiagMsgForm, which RemoveDiagMessages and Finish close.
void LiveScreen::ProcessDiagMessages(const ScannerMessage& m) {
    const ScannerMessageTexts t =
        LookUpScannerMessage(DM != nullptr ? DM->Database() : QSqlDatabase(), m, FLanguage);
    const MessageAnswer answer = PresentScannerMessage(Text("IDS_9"), t, m, DiagMsgForm);
    // The reply is written with the LockMs bound, since the reader still shares the port.
    if (answer.send)
        SendMessageAnswer(FSerial, FFrame, answer.resp, Timeouts.LockMs);
}

void LiveScreen::RemoveDiagMessages() {
    RemoveMessageWindow(DiagMsgForm);
}

void LiveScreen::ProcessaProtocoloInativo() {
    MessageDlgEx(Text("IDS_0"), Text("IDS_1"), mtError, {Text("IDS_2")}, 0, 0);
}

void LiveScreen::ProcessaDisconectado() {
    MessageDlgEx(Text("IDS_0"), Text("IDS_33"), mtError, {Text("IDS_2")}, 0, 0);
}

void LiveScreen::PortLost() {
    // Closes as Back does, but asks the reader for no stop, because the port was found closed.
    tmrClose->start(Timeouts.CloseDelayMs);
}
