/*
 * Builds the diagnosis screen and runs its life from show to close. The constructor loads the
 * screen's texts, lays out five fixed-width panels side by side in a horizontally scrolled strip
 * and makes three single-shot timers. A show from Idle takes the scanner hold and runs FormShow,
 * then starts either the init timer or, on failure, the close timer. Every close request is turned
 * into the Back path until EndSession sets FClosing; the close timer stops the reader before
 * EndSession releases the hold and ends the dialog. FState, FClosing and FHolding carry this order
 * between the handlers.
 */
#include "diagnosis/TfrmDiag.h"

#include "actuators/TfrmAtuadores.h"
#include "data/TDiagFLX.h"
#include "link/ScannerHold.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "live/TfrmContinuo.h"
#include "ui/BackBar.h"
#include "ui/CheckColumnDelegate.h"
#include "ui/MiddleElidedLabel.h"
#include "ui/ShellPictures.h"
#include "ui/TfrmTop.h"
#include "ui/VisualStyles.h"
#include "ui/WrappedElidedLabel.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitDiagnosisResources() {
    Q_INIT_RESOURCE(diagnosis);
}

namespace {

// The size is set in pixels, not points, so the text keeps the same pixel size whatever the
// screen's DPI.
QFont Font(const char* family, int pixelSize) {
    QFont f(QString::fromLatin1(family));
    f.setPixelSize(pixelSize);
    return f;
}

// Lists are flat and read-only, with whole-row selection and headers that do not react to clicks;
// uniform row heights let the view lay out rows from one row's height.
QTreeWidget* MakeList(QWidget* parent, int columns) {
    auto* list = new QTreeWidget(parent);
    list->setColumnCount(columns);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setFont(Font("Segoe UI", 19));
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(false);
    return list;
}

// A column of a fixed width, not stretched to the list's width nor sized by the user.
void FixColumnWidth(QTreeWidget* list, int column, int width) {
    // Stretching the last section is switched off for the whole header; otherwise a fixed last
    // column, like column 1 of LVAjustes, would still be stretched.
    list->header()->setStretchLastSection(false);
    list->header()->setSectionResizeMode(column, QHeaderView::Fixed);
    list->setColumnWidth(column, width);
}

// A column as wide as its header needs under the style in force, so that the header shows whole.
void FitColumnToHeader(QTreeWidget* list, int column) {
    // Polishing first applies the style and font before the header's size hint is measured, so the
    // width matches what is drawn.
    list->ensurePolished();
    list->setColumnWidth(column, list->header()->sectionSizeHint(column));
}

QPushButton* MakeButton(QWidget* parent, const char* name) {
    auto* b = new QPushButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setMinimumHeight(48);
    b->setFont(Font("Segoe UI Light", 21));
    b->setCursor(Qt::PointingHandCursor);
    // Buttons start disabled and stay so until the screen enables them.
    b->setEnabled(false);
    return b;
}

} // namespace

TfrmDiag::TfrmDiag(TSerial& serial, TFrame& frame, QWidget* parent)
    : QDialog(parent), FSerial(serial), FFrame(frame) {
    // The resources must be registered before the text table reads from them.
    InitDiagnosisResources();
    // A failed load only warns: the screen still opens, and Text keeps returning
    // GetTextOrDefault's results.
    if (!FTexts.LoadFromResource(QStringLiteral(":/diagnosis/texts/diag_texts.tsv")))
        qWarning("diagnosis texts: %s", qUtf8Printable(FTexts.LastError()));
    setObjectName(QStringLiteral("frmDiag"));
    setWindowFlag(Qt::FramelessWindowHint, true);
    BuildWidgets();

    tmrInit = new QTimer(this);
    tmrInit->setSingleShot(true);
    connect(tmrInit, &QTimer::timeout, this, &TfrmDiag::tmrInitTimer);
    tmrClose = new QTimer(this);
    tmrClose->setSingleShot(true);
    connect(tmrClose, &QTimer::timeout, this, &TfrmDiag::tmrCloseTimer);
    tmrFaults = new QTimer(this);
    tmrFaults->setSingleShot(true);
    connect(tmrFaults, &QTimer::timeout, this, &TfrmDiag::FaultAnswerOverdue);
}

TfrmDiag::~TfrmDiag() {
    // The reader calls this screen's methods, so it is stopped before any widget goes; the
    // QPointer yields null when the message window is already gone.
    if (FReader)
        FReader->StopAndWait();
    delete DiagMsgForm.data();
    // The hold is released here only when EndSession did not already release it.
    if (FHolding)
        ScannerHold::Release(true);
}

QString TfrmDiag::Text(const char* key) const {
    return FTexts.GetTextOrDefault(QString::fromLatin1(key));
}

void TfrmDiag::SetInputs(const TDiagInputs& in) {
    id_montadora = in.id_montadora;
    id_grupomodelo = in.id_grupomodelo;
    id_modelo = in.id_modelo;
    id_sistema = in.id_sistema;
    cAdaptador = in.cAdaptador;
    codigoModeloDiag = in.codigoModeloDiag;
    progMultiplex = in.progMultiplex;
    adaptadorimagem = in.adaptadorimagem;
    titulo = in.titulo;
    lblSistema->setText(in.titulo);
}

QWidget* TfrmDiag::MakePanel(const QString& titleKey, const QColor& line, int width) {
    auto* panel = new QWidget;
    // Retranslate finds the title by the name titleKey + "Title", for example "Label2Title" for
    // the faults panel.
    panel->setObjectName(titleKey);
    panel->setFixedWidth(width);
    auto* v = new QVBoxLayout(panel);
    v->setContentsMargins(10, 0, 10, 10);
    auto* title = new QLabel(panel);
    title->setObjectName(titleKey + QStringLiteral("Title"));
    title->setFont(Font("Segoe UI Light", 24));
    title->setFixedHeight(44);
    auto* rule = new QFrame(panel);
    rule->setFixedHeight(4);
    // The rule's colour goes into the stylesheet as its "#rrggbb" name, for example teal (0, 128,
    // 128) becomes #008080.
    rule->setStyleSheet(QStringLiteral("background: %1; border-radius: 2px;").arg(line.name()));
    v->addWidget(title);
    v->addWidget(rule);
    return panel;
}

void TfrmDiag::BuildWidgets() {
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    frmTop = new TfrmTop(this);
    // The top bar's close button is hidden, so the screen can only be left through Back.
    frmTop->btnClose->hide();
    root->addWidget(frmTop);

    const BackBar bar = MakeBackBar(this, 27, [this] { btnBackClick(); });
    btnBack = bar.btnBack;
    Label5 = bar.Label5;
    lblSistema = bar.lblSistema;
    root->addWidget(bar.Panel1);
    auto* shape6 = new QFrame(this);
    shape6->setFixedHeight(2);
    shape6->setStyleSheet(QStringLiteral("background: navy;"));
    root->addWidget(shape6);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setWidgetResizable(true);
    // The strip scrolls only horizontally, 100 pixels per single step.
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->horizontalScrollBar()->setSingleStep(100);
    auto* strip = new QWidget;
    auto* h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(0);
    h->addSpacing(20);

    InfoPanel = MakePanel(QStringLiteral("Label1"), QColor(0, 128, 128), 346);
    auto* info = qobject_cast<QVBoxLayout*>(InfoPanel->layout());
    // Seven progress lines; line i takes the text key "Passo<i>" in Retranslate, so ProgressImages
    // and ProgressTexts must stay the same length and order.
    for (int i = 0; i < 7; ++i) {
        auto* line = new QHBoxLayout;
        auto* img = new QLabel(InfoPanel);
        img->setFixedSize(24, 24);
        auto* text = new QLabel(InfoPanel);
        text->setFont(Font("Segoe UI", 19));
        line->addWidget(img);
        line->addSpacing(6);
        line->addWidget(text, 1);
        info->addLayout(line);
        ProgressImages.push_back(img);
        ProgressTexts.push_back(text);
    }
    btnSerialDebug = new QPushButton(QStringLiteral("Serial Debug"), InfoPanel);
    btnSerialDebug->setObjectName(QStringLiteral("btnSerialDebug"));
    // The serial-debug button starts hidden.
    btnSerialDebug->hide();
    connect(btnSerialDebug, &QPushButton::clicked, this, &TfrmDiag::btnSerialDebugClick);
    lblMultiplex = new QLabel(InfoPanel);
    lblMultiplex->setObjectName(QStringLiteral("lblMultiplex"));
    lblMultiplex->setWordWrap(true);
    // The scanner's texts stay inside the panel's fixed width: the version elided, the control
    // unit's text wrapped over the room below it, long words broken.
    pnlVersaoSW = new MiddleElidedLabel(InfoPanel);
    pnlVersaoSW->setObjectName(QStringLiteral("pnlVersaoSW"));
    lblInfo = new WrappedElidedLabel(InfoPanel);
    lblInfo->setObjectName(QStringLiteral("lblInfo"));
    lblInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Plain text keeps the scanner's strings from being read as rich text.
    lblInfo->setTextFormat(Qt::PlainText);
    lblMultiplex->setTextFormat(Qt::PlainText);
    pnlVersaoSW->setTextFormat(Qt::PlainText);
    for (QLabel* l : {lblMultiplex, pnlVersaoSW, lblInfo})
        l->setFont(Font("Segoe UI", 17));
    info->addSpacing(12);
    info->addWidget(btnSerialDebug);
    info->addWidget(lblMultiplex);
    info->addWidget(pnlVersaoSW);
    info->addWidget(lblInfo, 1);

    FalhasPanel = MakePanel(QStringLiteral("Label2"), Qt::red, 652);
    auto* falhas = qobject_cast<QVBoxLayout*>(FalhasPanel->layout());
    LVFalhas = MakeList(FalhasPanel, 2);
    LVFalhas->setObjectName(QStringLiteral("LVFalhas"));
    // Fault rows cannot be selected, and long descriptions wrap instead of being cut.
    LVFalhas->setSelectionMode(QAbstractItemView::NoSelection);
    LVFalhas->setWordWrap(true);
    falhas->addWidget(LVFalhas, 1);
    auto* falhasButtons = new QHBoxLayout;
    btnFalhas = MakeButton(FalhasPanel, "btnFalhas");
    btnApagaFalhas = MakeButton(FalhasPanel, "btnApagaFalhas");
    btnImprimeFalhas = MakeButton(FalhasPanel, "btnImprimeFalhas");
    for (QPushButton* b : {btnFalhas, btnApagaFalhas, btnImprimeFalhas})
        falhasButtons->addWidget(b);
    falhas->addLayout(falhasButtons);
    connect(btnFalhas, &QPushButton::clicked, this, &TfrmDiag::btnFalhasClick);
    connect(btnApagaFalhas, &QPushButton::clicked, this, &TfrmDiag::btnApagaFalhasClick);
    connect(btnImprimeFalhas, &QPushButton::clicked, this, &TfrmDiag::btnImprimeFalhasClick);

    ParametrosPanel = MakePanel(QStringLiteral("Label6"), Qt::blue, 1173);
    auto* params = qobject_cast<QVBoxLayout*>(ParametrosPanel->layout());
    auto* boxes = new QHBoxLayout;
    LVParamVG = MakeList(ParametrosPanel, 2);
    LVParamVG->setObjectName(QStringLiteral("LVParamVG"));
    LVParamSVG = MakeList(ParametrosPanel, 3);
    LVParamSVG->setObjectName(QStringLiteral("LVParamSVG"));
    FixColumnWidth(LVParamSVG, 1, 544);
    // Both parameter lists hide their header and column 0, and draw column 1 through the check
    // delegate.
    for (QTreeWidget* list : {LVParamVG, LVParamSVG}) {
        list->setHeaderHidden(true);
        list->setColumnHidden(0, true);
        list->setItemDelegateForColumn(1, new CheckColumnDelegate(list));
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        auto* box = new QVBoxLayout;
        auto* heading = new QLabel(ParametrosPanel);
        // Each heading gets the object name Retranslate looks up to set its text.
        heading->setObjectName(list == LVParamVG ? QStringLiteral("VGPanel")
                                                 : QStringLiteral("SVGPanel"));
        heading->setFont(Font("Segoe UI Light", 20));
        box->addWidget(heading);
        box->addWidget(list, 1);
        boxes->addLayout(box);
    }
    // Only column 1 of LVParamSVG shows: column 0 and column 2 are hidden, and column 1 is fixed
    // at 544 pixels.
    LVParamSVG->setColumnHidden(2, true);
    params->addLayout(boxes, 1);
    btnContinuo = MakeButton(ParametrosPanel, "btnContinuo");
    params->addWidget(btnContinuo);
    connect(btnContinuo, &QPushButton::clicked, this, &TfrmDiag::btnContinuoClick);
    // The lambdas drop itemClicked's column argument for the one-argument handlers.
    connect(LVParamVG, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { LVParamVGClick(item); });
    connect(LVParamSVG, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { LVParamSVGClick(item); });

    AjustesPanel = MakePanel(QStringLiteral("Label3"), QColor(128, 128, 0), 600);
    LVAjustes = MakeList(AjustesPanel, 2);
    LVAjustes->setObjectName(QStringLiteral("LVAjustes"));
    btnAjustes = MakeButton(AjustesPanel, "btnAjustes");
    connect(btnAjustes, &QPushButton::clicked, this, &TfrmDiag::btnAjustesClick);
    AjustesPanel->layout()->addWidget(LVAjustes);
    AjustesPanel->layout()->addWidget(btnAjustes);
    AtuadorPanel = MakePanel(QStringLiteral("Label4"), QColor(128, 0, 128), 600);
    LVAtuadores = MakeList(AtuadorPanel, 2);
    LVAtuadores->setObjectName(QStringLiteral("LVAtuadores"));
    btnAtuadores = MakeButton(AtuadorPanel, "btnAtuadores");
    connect(btnAtuadores, &QPushButton::clicked, this, &TfrmDiag::btnAtuadoresClick);
    AtuadorPanel->layout()->addWidget(LVAtuadores);
    AtuadorPanel->layout()->addWidget(btnAtuadores);
    FixColumnWidth(LVAjustes, 1, 500);

    h->addWidget(InfoPanel);
    h->addSpacing(20);
    // Panel order across the strip: information, faults, parameters, adjustments, actuators. With
    // the fixed widths 346 + 652 + 1173 + 600 + 600 and two 20-pixel spacings, the strip is 3411
    // pixels wide; the final stretch keeps the panels left-aligned in a wider viewport.
    for (QWidget* p : {FalhasPanel, ParametrosPanel, AjustesPanel, AtuadorPanel})
        h->addWidget(p);
    h->addStretch(1);
    ScrollBox->setWidget(strip);
    root->addWidget(ScrollBox, 1);
}

void TfrmDiag::Retranslate() {
    // A panel title missing from findChild is skipped; it is set from the key its panel was named
    // with, so "Label1Title" gets Text("Label1").
    for (const char* key : {"Label1", "Label2", "Label6", "Label3", "Label4"})
        if (auto* title = findChild<QLabel*>(QString::fromLatin1(key) + QStringLiteral("Title")))
            title->setText(Text(key));
    for (const char* key : {"VGPanel", "SVGPanel"})
        if (auto* heading = findChild<QLabel*>(QString::fromLatin1(key)))
            heading->setText(Text(key));
    Label5->setText(Text("Label5"));
    btnFalhas->setText(Text("btnFalhas"));
    btnApagaFalhas->setText(Text("btnApagaFalhas"));
    btnImprimeFalhas->setText(Text("btnImprimeFalhas"));
    btnContinuo->setText(Text("btnContinuo"));
    btnAjustes->setText(Text("btnAjustes"));
    btnAtuadores->setText(Text("btnAtuadores"));
    for (int i = 0; i < ProgressTexts.size(); ++i)
        ProgressTexts[i]->setText(Text(QStringLiteral("Passo%1").arg(i).toLatin1().constData()));
    LVFalhas->setHeaderLabels({Text("Codigo"), Text("Descricao")});
    LVAjustes->setHeaderLabels({Text("Codigo"), Text("Descricao")});
    LVAtuadores->setHeaderLabels({Text("Codigo"), Text("Descricao")});
    // The adjustments' and actuators' codes are short: their column is as narrow as its header.
    for (QTreeWidget* list : {LVAjustes, LVAtuadores})
        FitColumnToHeader(list, 0);
}

void TfrmDiag::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The start runs only from Idle; a show in any other state leaves the running session as it
    // is.
    if (FState != State::Idle)
        return;
    FState = State::Starting;
    // FClosing is cleared so that close requests take the Back path again.
    FClosing = false;
    ScannerHold::Take();
    // FHolding records the hold so that EndSession or the destructor releases it exactly once.
    FHolding = true;
    if (!FormShow()) {
        // On failure the close timer is started from the event loop once showEvent has returned,
        // not from inside the show.
        QTimer::singleShot(0, this, [this] { tmrClose->start(Timeouts.CloseDelayMs); });
        return;
    }
    tmrInit->start(Timeouts.InitDelayMs);
}

// Leaving by the window manager, Escape or a program quit takes the Back path.
void TfrmDiag::closeEvent(QCloseEvent* event) {
    // Only a close asked for by EndSession is accepted; otherwise the close is ignored, and it
    // leads to Back only while the session is running.
    if (FClosing) {
        event->accept();
        return;
    }
    event->ignore();
    if (FState == State::Running)
        btnBackClick();
}

// Escape arrives here: it ends the dialog only once FClosing is set, and otherwise behaves as
// closeEvent does.
void TfrmDiag::reject() {
    if (FClosing) {
        QDialog::reject();
        return;
    }
    if (FState == State::Running)
        btnBackClick();
}

void TfrmDiag::keyPressEvent(QKeyEvent* event) {
    // Left and Right scroll the strip and are not passed on to the dialog's own key handling.
    if (event->key() == Qt::Key_Left) {
        ScrollStrip(true);
        return;
    }
    if (event->key() == Qt::Key_Right) {
        ScrollStrip(false);
        return;
    }
    QDialog::keyPressEvent(event);
}

void TfrmDiag::wheelEvent(QWheelEvent* event) {
    // Turned down, the strip goes on; turned up, it goes back.
    ScrollStrip(event->angleDelta().y() < 0);
    // The wheel event is accepted so that it goes no further up the widget tree.
    event->accept();
}

// The session is over: the screen goes, the hold on the port with it.
void TfrmDiag::EndSession() {
    // FClosing is set before done(), so any close or reject that follows goes through.
    FClosing = true;
    // Back in Idle, a later show would start a new session.
    FState = State::Idle;
    if (FHolding) {
        // FHolding is cleared first so that the destructor does not release the hold a second
        // time.
        FHolding = false;
        ScannerHold::Release(true);
    }
    done(QDialog::Accepted);
}

void TfrmDiag::tmrCloseTimer() {
    // The stop also covers a call made while the timer is still pending.
    tmrClose->stop();
    // Fired inside a dialog shown for the reader: the reader waits for that dialog.
    if (FInReaderDialog > 0) {
        // The close is tried again every CloseDelayMs until no reader dialog is open.
        tmrClose->start(Timeouts.CloseDelayMs);
        return;
    }
    // The message window goes first. The reader is then stopped and waited for, so the hold on the
    // port is released in EndSession only after the reader has finished with it.
    TiraMsg();
    if (FReader)
        FReader->StopAndWait();
    EndSession();
}
