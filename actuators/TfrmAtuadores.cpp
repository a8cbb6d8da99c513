/*
 * Builds the fixed-width frameless dialog and drives its lifetime through FState, which moves from
 * Idle to Starting and on to Closing and back to Idle. showEvent takes the scanner hold, fills the
 * widgets in FormShow and arms the start timer. The receiving thread calls back through the
 * AtuadorHost methods. A close is asked for through tmrClose or the Back bound, both of which lead
 * to tmrCloseTimer. That handler puts the close off while a thread call or a lock wait is in
 * progress. FormClose then stops the thread, resets the scanner's context on a live port, releases
 * the hold and ends the modal run.
 */
#include "actuators/TfrmAtuadores.h"

#include "data/TDiagFLX.h"
#include "data/ui_text/ElidedButtonCaption.h"
#include "link/FrameCommands.h"
#include "link/ScannerHold.h"
#include "link/TSerial.h"
#include "ui/BackBar.h"
#include "ui/MiddleElidedLabel.h"
#include "ui/ScannerMessageView.h"
#include "ui/ScreenArea.h"
#include "ui/ShellPictures.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitActuatorResources() {
    Q_INIT_RESOURCE(actuators);
}

namespace {

// The width is fixed, and PlaceButtons spreads the buttons' gaps over it.
constexpr int kFormWidth = 707;
constexpr int kButtonBarHeight = 88;
const QColor kActuatorColour(128, 0, 128);
const QColor kAdjustmentColour(128, 128, 0);

QFont Font(const char* family, int pixelSize) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    return f;
}

QTimer* SingleShot(QObject* owner) {
    auto* t = new QTimer(owner);
    t->setSingleShot(true);
    return t;
}

} // namespace

TfrmAtuadores::TfrmAtuadores(TSerial& serial, TFrame& frame, TKeepAlive& keepAlive, QWidget* parent)
    : QDialog(parent), FSerial(serial), FFrame(frame), FKeepAlive(keepAlive),
      FStatusNames([this](int status) { return StatusText(status); }) {
    InitActuatorResources();
    // A failed load only warns; Text then falls back to the defaults of GetTextOrDefault.
    if (!FTexts.LoadFromResource(QStringLiteral(":/actuators/texts/atuadores_texts.tsv")))
        qWarning("actuator screen texts: %s", qUtf8Printable(FTexts.LastError()));
    setObjectName(QStringLiteral("frmAtuadores"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    BuildWidgets();

    tmrInicia = SingleShot(this);
    connect(tmrInicia, &QTimer::timeout, this, &TfrmAtuadores::tmrIniciaTimer);
    tmrClose = SingleShot(this);
    connect(tmrClose, &QTimer::timeout, this, &TfrmAtuadores::tmrCloseTimer);
    tmrBackBound = SingleShot(this);
    // The Back bound fires the same handler as the close timer. Whichever fires first stops the
    // other.
    connect(tmrBackBound, &QTimer::timeout, this, &TfrmAtuadores::tmrCloseTimer);
    FechaMsg = SingleShot(this);
    connect(FechaMsg, &QTimer::timeout, this, &TfrmAtuadores::FechaMsgTimer);
    Blink = SingleShot(this);
    connect(Blink, &QTimer::timeout, this, &TfrmAtuadores::BlinkTimer);
}

TfrmAtuadores::~TfrmAtuadores() {
    // Destroyed while a test still runs: the thread is joined before the windows go and the hold
    // is released. No context reset is sent on this path.
    if (FThread)
        FThread->StopAndWait();
    RemoveMessageWindow(DiagMsgForm);
    RemoveMessageWindow(FWait);
    if (FHolding)
        ScannerHold::Release(!FSerial.Connected());
}

QString TfrmAtuadores::Text(const char* key) const {
    return FTexts.GetTextOrDefault(QString::fromLatin1(key));
}

void TfrmAtuadores::BuildWidgets() {
    setFixedWidth(kFormWidth);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    const BackBar bar = MakeBackBar(this, 24, [this] { btnBackClick(); });
    Panel1 = bar.Panel1;
    Panel1->setFixedHeight(57);
    btnBack = bar.btnBack;
    bar.Label5->hide();
    Panel1Caption = bar.lblSistema;
    Panel1Caption->setObjectName(QStringLiteral("Panel1Caption"));
    root->addWidget(Panel1);
    Shape4 = new QFrame(this);
    Shape4->setObjectName(QStringLiteral("Shape4"));
    Shape4->setFixedHeight(4);
    root->addWidget(Shape4);

    // The message line and the parameter rows show catalogue and scanner texts: elided inside
    // the form's fixed width.
    pnlMsg = new MiddleElidedLabel(this);
    pnlMsg->setObjectName(QStringLiteral("pnlMsg"));
    pnlMsg->setFixedHeight(52);
    pnlMsg->setContentsMargins(10, 0, 10, 0);
    pnlMsg->setAlignment(Qt::AlignCenter);
    pnlMsg->setTextFormat(Qt::PlainText);
    pnlMsg->setFont(Font("Segoe UI Emoji", 20));
    root->addWidget(pnlMsg);

    // Title strip, message line and button bar keep their heights; on a screen too low for the
    // rows, the rows scroll between them.
    ParamScroll = new QScrollArea(this);
    ParamScroll->setObjectName(QStringLiteral("ParamScroll"));
    ParamScroll->setFrameShape(QFrame::NoFrame);
    ParamScroll->setWidgetResizable(true);
    ParamScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* rowsBox = new QWidget(ParamScroll);
    auto* rows = new QVBoxLayout(rowsBox);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    for (int i = 0; i < kRows; ++i) {
        auto* row = new QWidget(rowsBox);
        row->setObjectName(QStringLiteral("Param%1").arg(i + 1));
        row->setFixedHeight(50);
        auto* h = new QHBoxLayout(row);
        h->setContentsMargins(10, 0, 10, 0);
        auto* lbl = new MiddleElidedLabel(row);
        lbl->setObjectName(QStringLiteral("Param%1Lbl").arg(i + 1));
        lbl->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        auto* vlr = new MiddleElidedLabel(row);
        vlr->setObjectName(QStringLiteral("Param%1Vlr").arg(i + 1));
        vlr->setAlignment(Qt::AlignCenter);
        for (QLabel* l : {lbl, vlr}) {
            l->setTextFormat(Qt::PlainText);
            l->setFont(Font("Segoe UI", 19));
            h->addWidget(l, 1);
        }
        ParamRows[static_cast<std::size_t>(i)] = row;
        ParamLbl[static_cast<std::size_t>(i)] = lbl;
        ParamVlr[static_cast<std::size_t>(i)] = vlr;
        rows->addWidget(row);
    }
    rows->addStretch(1);
    ParamScroll->setWidget(rowsBox);
    root->addWidget(ParamScroll, 1);

    ButtonBar = new QWidget(this);
    ButtonBar->setObjectName(QStringLiteral("ButtonBar"));
    ButtonBar->setFixedHeight(kButtonBarHeight);
    int n = 0;
    // n counts from 1 to 3 and is captured by value, so each button reports its own number to
    // btnAtuaClick.
    for (QPushButton** b : {&btnAtua1, &btnAtua2, &btnAtua3}) {
        ++n;
        *b = new QPushButton(ButtonBar);
        (*b)->setObjectName(QStringLiteral("btnAtua%1").arg(n));
        (*b)->setFixedSize(kButtonWidth, 57);
        (*b)->setFont(Font("Segoe UI Light", 21));
        (*b)->setCursor(Qt::PointingHandCursor);
        (*b)->setAutoDefault(false);
        connect(*b, &QPushButton::clicked, this, [this, n] { btnAtuaClick(n); });
    }
    root->addWidget(ButtonBar);
}

void TfrmAtuadores::SetAtuador(int codigo, const QString& titulo, int IniciaAtuando,
                               int EsperaCmdSaida, const QString& ComandoOn,
                               const QString& ComandoOff, const QString& ComandoAdd) {
    SetTest(true, codigo, titulo, IniciaAtuando, EsperaCmdSaida, 0, ComandoOn, ComandoOff,
            ComandoAdd);
}

void TfrmAtuadores::SetAjuste(int codigo, const QString& titulo, int IniciaAjustando,
                              int EsperaCmdSaida, int entradaDados, const QString& ComandoOn,
                              const QString& ComandoOff, const QString& ComandoAdd) {
    SetTest(false, codigo, titulo, IniciaAjustando, EsperaCmdSaida, entradaDados, ComandoOn,
            ComandoOff, ComandoAdd);
}

void TfrmAtuadores::SetTest(bool atuador, int codigo, const QString& titulo, int inicia,
                            int EsperaCmdSaida, int entradaDados, const QString& ComandoOn,
                            const QString& ComandoOff, const QString& ComandoAdd) {
    // STATE is cleared and exactly one kind flag is set, so a screen reused for another test
    // starts from that test's values.
    STATE = 0;
    FAtuador = atuador;
    FAjuste = !atuador;
    FCodigo = codigo;
    FTitulo = titulo;
    FIniciaAtuandoAjustando = inicia;
    FEsperaCmdSaida = EsperaCmdSaida;
    FEntradaDados = entradaDados;
    FComandoOn = ComandoOn;
    FComandoOff = ComandoOff;
    FComandoAdd = ComandoAdd;
    const QColor colour = atuador ? kActuatorColour : kAdjustmentColour;
    Shape4->setStyleSheet(QStringLiteral("background: %1;").arg(colour.name()));
}

void TfrmAtuadores::ClearAllParams() {
    PIDS.clear();
}

void TfrmAtuadores::AddParam(int codigo, const QString& titulo) {
    PIDS.push_back({codigo, titulo});
}

int TfrmAtuadores::ParamIndexOf(int pid) const {
    // A linear search: the first parameter with the code wins if the code was added twice, and -1
    // means the code was not found.
    for (int i = 0; i < PIDS.size(); ++i) {
        if (PIDS[i].codigo == pid)
            return i;
    }
    return -1;
}

void TfrmAtuadores::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show from Idle starts a test; a show in any other state changes nothing.
    if (FState != State::Idle)
        return;
    // FHolding keeps the hold from being taken twice. FormClose or the destructor gives it back.
    if (!FHolding) {
        // Nothing else may search, open or identify the port while the test runs.
        ScannerHold::Take();
        FHolding = true;
    }
    FormShow();
    PlaceInArea(*this, AvailableAreaFor(*this, AvailableArea));
    FState = State::Starting;
    // The start runs on the timer after StartDelayMs, once the show has finished.
    tmrInicia->start(Timeouts.StartDelayMs);
}

void TfrmAtuadores::FormShow() {
    StopTimers();
    FThreadCalls = 0;
    FOwnWaits = 0;
    FWaitsRunOut = 0;
    FBackAsked = false;
    FStatusNames.Clear();
    // Without the data module, the texts fall back to Portuguese.
    const int language = DiagFLX != nullptr ? NormalizedLanguage(DiagFLX->Idioma()) : idPortugues;
    FTexts.SetLanguage(language);
    setWindowTitle(QStringLiteral("VLM"));
    LoadThemedButton(btnBack, QStringLiteral("btnBack"));
    Panel1Caption->setText(FTitulo);
    PlaceButtons();
    for (int i = 0; i < kRows; ++i) {
        const auto k = static_cast<std::size_t>(i);
        ParamVlr[k]->clear();
        // The trailing space separates a title from its value column. Rows past the parameter
        // count stay hidden and empty.
        ParamLbl[k]->setText(i < ParamCount() ? PIDS[i].titulo + QLatin1Char(' ') : QString());
        ParamRows[k]->setVisible(i < ParamCount());
    }
    // Without parameters no room is kept for rows.
    ParamScroll->setVisible(ParamCount() > 0);
    pnlMsg->clear();
    FSignal.clear();
    // Never lower than the layout needs for the title strip, the message line, the rows' area
    // (whose scroll bar asks for more than one row under some styles) and the button bar.
    setFixedHeight(std::min(std::max(50 * ParamCount() + 220, minimumSizeHint().height()),
                            AvailableAreaFor(*this, AvailableArea).height()));
}

// The visible buttons spread over the form's width with equal gaps.
void TfrmAtuadores::PlaceButtons() {
    QVector<QPushButton*> shown;
    const std::array<std::pair<QPushButton*, QString>, 3> buttons = {
        {{btnAtua1, FComandoOn}, {btnAtua2, FComandoOff}, {btnAtua3, FComandoAdd}}};
    for (const auto& [b, caption] : buttons) {
        b->hide();
        b->setEnabled(true);
        SetElidedButtonCaption(b, caption);
        if (!caption.isEmpty())
            shown.push_back(b);
    }
    const int n = static_cast<int>(shown.size());
    // With two captions the gap is (707−272)/3 = 145, so the buttons sit at x=145 and x=426 and
    // the last one ends 145 pixels from the edge. With none, the loop places nothing.
    const int gap = (kFormWidth - n * kButtonWidth) / (n + 1);
    int x = gap;
    for (QPushButton* b : shown) {
        // A 57-pixel button in the 88-pixel bar is placed at y=15.
        b->move(x, (kButtonBarHeight - b->height()) / 2);
        b->show();
        x += kButtonWidth + gap;
    }
}

void TfrmAtuadores::StopTimers() {
    for (QTimer* t : {tmrInicia, tmrClose, tmrBackBound, FechaMsg, Blink})
        t->stop();
}

void TfrmAtuadores::HabilitaBotoes() {
    for (QPushButton* b : {btnAtua1, btnAtua2, btnAtua3})
        b->setEnabled(true);
}

void TfrmAtuadores::CloseAsked() {
    // A close already on its way is not put off (Back on a closed port closes at once).
    if (!tmrClose->isActive())
        tmrClose->start(Timeouts.CloseDelayMs);
}

void TfrmAtuadores::tmrCloseTimer() {
    tmrClose->stop();
    tmrBackBound->stop();
    // A close that is already done or under way is not repeated.
    if (FState == State::Idle || FState == State::Closing)
        return;
    // Fired inside a dialog shown for the thread, or while a button waits for the lock: the
    // thread waits for that dialog, the button for the thread.
    if (FThreadCalls > 0 || FOwnWaits > 0 || FState == State::Starting) {
        // The close is tried again every CloseDelayMs until the blocking call, the lock wait or
        // the start has ended.
        tmrClose->start(Timeouts.CloseDelayMs);
        return;
    }
    FState = State::Closing;
    FormClose();
}

void TfrmAtuadores::FormClose() {
    // The thread is joined before the reset exchange so that no one else reads the port, and the
    // reset is sent only if the port is still connected.
    if (FThread) {
        FThread->StopAndWait();
        FThread.reset();
        if (FSerial.Connected())
            Exchange(reqResetContext, {ansContextReset}, false, Timeouts.ResetMs);
    }
    RemoveMessageWindow(DiagMsgForm);
    RemoveMessageWindow(FWait);
    StopTimers();
    STATE = 0;
    pnlMsg->clear();
    FState = State::Idle;
    if (FHolding) {
        FHolding = false;
        // The argument is true when the port is no longer connected.
        ScannerHold::Release(!FSerial.Connected());
    }
    // FormClose ends the modal run as accepted, whatever caused the close.
    done(QDialog::Accepted);
}

// Leaving by the window manager or Escape takes the Back path.
void TfrmAtuadores::closeEvent(QCloseEvent* event) {
    // When Idle the window closes normally. Otherwise the event is refused and Back lets the
    // scanner end the test first.
    if (FState == State::Idle) {
        event->accept();
        return;
    }
    event->ignore();
    btnBackClick();
}

void TfrmAtuadores::reject() {
    // Escape follows the same rule as closeEvent.
    if (FState == State::Idle)
        QDialog::reject();
    else
        btnBackClick();
}
