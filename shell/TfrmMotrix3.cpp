/*
 * Builds and runs the main window. The constructor builds the widgets, applies "theme.ini",
 * creates the link, databases and settings, and then queues the first work for the event loop.
 * Work between screens travels as WindowMessage values that PostMessage queues to HandleMessage,
 * each stamped with the current FGeneration. An application-wide event filter turns arrow keys and
 * the wheel into tile scrolling. The close button, closeEvent and the application's quit all pass
 * through ShutDown, which runs only once, before the destructor frees the rest in dependency
 * order.
 */
#include "shell/TfrmMotrix3.h"

#include "data/DataRoot.h"
#include "data/MessageDlg.h"
#include "data/ResourceHelpers.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"
#include "link/TFrame.h"
#include "link/TSerial.h"
#include "recorder/io/LineSettle.h"
#include "shell/NavigationRules.h"
#include "shell/PageWidgets.h"
#include "shell/ScreenTexts.h"
#include "shell/ThemeIni.h"
#include "shell/scanner/ScannerDetection.h"
#include "ui/MiddleElidedLabel.h"
#include "ui/ShellGlobals.h"
#include "ui/ShellPictures.h"
#include "ui/TfrmTop.h"
#include "ui/VisualStyles.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QStatusBar>
#include <QStyleHints>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

// Set by the constructor; the destructor clears it only while it still names that window.
TfrmMotrix3* frmMotrix3 = nullptr;

namespace {

// Pixels per step, used both as the scroll bar's single step and by ScrollTiles.
constexpr int kScrollIncrement = 100;
// The wait applies to each worker, so three stuck workers can hold a close for up to 15 seconds.
constexpr int kWorkerStopMs = 5000;

// The buttons take no keyboard focus, so a click never moves the focus away from the widget the
// user was in.
QToolButton* NavButton(QWidget* parent, const char* name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(50, 50);
    button->setFocusPolicy(Qt::NoFocus);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

} // namespace

TfrmMotrix3::TfrmMotrix3(QWidget* parent) : QWidget(parent) {
    // Both types must be registered before any queued call: PostMessage passes WindowMessage by
    // name through Q_ARG, and queued connections copy TAdaptadorSelecao.
    qRegisterMetaType<WindowMessage>();
    qRegisterMetaType<TAdaptadorSelecao>();
    frmMotrix3 = this;
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_StyledBackground);
    setFont(LightFont(16));

    // 1. The shared text table first: every caption below reads it.
    Lang = new TLang;
    BuildWidgets();
    // Application-wide, so eventFilter sees events of every widget; the destructor removes it
    // first.
    qApp->installEventFilter(this);

    // 4-6. Styles and "theme.ini"; an unknown style name keeps the style in force.
    Estilo->addItems(StyleNames());
    // Without a readable theme.ini the sound box keeps its default (checked) and the style stays
    // unchanged.
    if (const auto theme = ReadThemeIni(ThemeIniPath())) {
        cbSnd1->setChecked(theme->Snd1);
        if (!SetActiveStyle(theme->Name))
            qWarning("theme.ini names an unknown style \"%s\"", qUtf8Printable(theme->Name));
    }
    // Shows whichever style is active, whether or not the file named it.
    Estilo->setCurrentText(ActiveStyleName());

    // 7-9. Top bar, recordings folder, captions.
    frmTop->Preenche();
    // The recordings folder is named by a caption, which is why Lang must exist before this line.
    QDir(DataRoot()).mkpath(LangText(QStringLiteral("IDS_5")));
    setWindowTitle(QStringLiteral("VLM"));

    // 11-16. Link, databases, settings, language, status bar.
    CreateSharedObjects();
    btnBack->hide();
    // DiagFLX only exists after CreateSharedObjects, so the language is chosen after it.
    Lang->siLangDispatcher.SetActiveLanguage(DiagFLX->Idioma());
    MostraStatus();
    // 17. The update wizard speaks the language of the settings at start.
    FUpdateLanguage = DiagFLX->Idioma();
    // 18.
    ImageNameSuffix.clear();
    // 19-20. The update check and the notices, once the event loop runs.
    QMetaObject::invokeMethod(this, &TfrmMotrix3::StartServerTraffic, Qt::QueuedConnection);
    // Without an application instance there is no quit signal to hook.
    if (QCoreApplication::instance() != nullptr)
        connect(qApp, &QCoreApplication::aboutToQuit, this, &TfrmMotrix3::ShutDown);
}

TfrmMotrix3::~TfrmMotrix3() {
    qApp->removeEventFilter(this);
    // Network traffic and workers stop before the objects they may use are freed.
    StopServerTraffic();
    StopWorkers();
    // After a transfer ended early the line settles on a timer that reads the link.
    StopLineSettle();
    // Gone before the link and the settings it works on.
    delete FDetection;
    FDetection = nullptr;
    // The timer belonged to the detection just deleted, so the pointer is cleared to avoid leaving
    // it dangling.
    TmrRead = nullptr;
    // ShutDown may already have freed them; the pointers are null then, and delete of null does
    // nothing.
    FreeDatabases();
    if (Serial != nullptr) {
        // The callbacks capture this window, so they are cleared before unregistering and before
        // the window goes.
        Serial->OnUSBArrival = nullptr;
        Serial->OnUSBRemove = nullptr;
        Serial->USBUnregister();
    }
    delete DiagFLX;
    DiagFLX = nullptr;
    delete Serial;
    Serial = nullptr;
    delete Frame;
    Frame = nullptr;
    // The screen tables are children of Lang; the widgets using them go first.
    delete FBody;
    FBody = nullptr;
    delete Lang;
    Lang = nullptr;
    if (frmMotrix3 == this)
        frmMotrix3 = nullptr;
}

void TfrmMotrix3::BuildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    frmTop = new TfrmTop(this);
    frmTop->SetCloseHandler([this] { frmTopbtnCloseClick(); });
    layout->addWidget(frmTop);

    FBody = new QWidget(this);
    auto* body = new QVBoxLayout(FBody);
    body->setContentsMargins(18, 0, 19, 0);
    body->setSpacing(0);

    auto* Panel5 = new QWidget(FBody);
    Panel5->setFixedHeight(50);
    auto* row = new QHBoxLayout(Panel5);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    btnMenu = NavButton(Panel5, "btnMenu");
    btnBack = NavButton(Panel5, "btnBack");
    btnHome = NavButton(Panel5, "btnHome");
    // The breadcrumb of catalogue names is elided: it never widens the window.
    Label5 = new MiddleElidedLabel(Panel5);
    Label5->setObjectName(QStringLiteral("Label5"));
    Label5->setTextFormat(Qt::PlainText);
    Label5->setFont(LightFont(21));
    row->addWidget(btnMenu);
    row->addWidget(btnBack);
    row->addWidget(btnHome);
    row->addSpacing(8);
    row->addWidget(Label5, 1);
    body->addWidget(Panel5);

    auto* line = new QWidget(FBody);
    line->setObjectName(QStringLiteral("NavLine"));
    line->setAttribute(Qt::WA_StyledBackground);
    line->setFixedHeight(5);
    body->addWidget(line);
    body->addSpacing(10);

    ScrollBox = new QScrollArea(FBody);
    ScrollBox->setFrameShape(QFrame::NoFrame);
    ScrollBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    ScrollBox->setFocusPolicy(Qt::NoFocus);
    ScrollBox->horizontalScrollBar()->setSingleStep(kScrollIncrement);
    ScrollBox->setFont(LightFont(21));
    // Created without a parent; setWidget gives the scroll area ownership.
    FTiles = new QWidget;
    FTiles->setObjectName(QStringLiteral("TileArea"));
    ScrollBox->setWidget(FTiles);
    // Touch dragging scrolls the viewport, in addition to the wheel and arrow handling in
    // eventFilter.
    QScroller::grabGesture(ScrollBox->viewport(), QScroller::TouchGesture);
    body->addWidget(ScrollBox, 1);
    layout->addWidget(FBody, 1);

    // The side panel lies over the tile area's left edge, closed at start.
    SV = new QWidget(FBody);
    SV->setObjectName(QStringLiteral("SV"));
    SV->setAttribute(Qt::WA_StyledBackground);
    SV->hide();
    auto* side = new QVBoxLayout(SV);
    side->setContentsMargins(24, 24, 24, 24);
    side->setSpacing(14);
    auto* lblEstilo = new QLabel(SV);
    lblEstilo->setFont(LightFont(21));
    Estilo = new QComboBox(SV);
    Estilo->setFont(LightFont(21));
    Estilo->setMinimumHeight(48);
    cbSnd1 = new QCheckBox(SV);
    cbSnd1->setFont(LightFont(21));
    cbSnd1->setMinimumHeight(48);
    cbSnd1->setChecked(true);
    side->addWidget(lblEstilo);
    side->addWidget(Estilo);
    side->addSpacing(12);
    side->addWidget(cbSnd1);
    side->addStretch(1);
    // Captures lblEstilo by pointer; it runs now and again on every language change of the
    // window's table.
    auto translate = [lblEstilo, this] {
        lblEstilo->setText(ScreenText(kTable, QStringLiteral("lblEstilo.Caption")));
        cbSnd1->setText(ScreenText(kTable, QStringLiteral("cbSnd1.Caption")));
    };
    translate();
    connect(&ScreenTable(kTable), &TextTable::LanguageChanged, this, translate);

    SB = new QStatusBar(this);
    SB->setFixedHeight(35);
    SB->setSizeGripEnabled(false);
    // The last panel, which carries the identification's notice, takes the remaining width.
    constexpr int widths[] = {150, 110, 80, 80};
    for (std::size_t i = 0; i < SBPanels.size(); ++i) {
        SBPanels[i] = new QLabel(SB);
        const bool last = i + 1 == SBPanels.size();
        if (!last)
            SBPanels[i]->setFixedWidth(widths[i]);
        SBPanels[i]->setTextFormat(Qt::PlainText);
        // Panel 1 and the last panel are left-aligned; panels 0, 2 and 3 are centred.
        SBPanels[i]->setAlignment(i == 1 || last ? Qt::AlignLeft | Qt::AlignVCenter
                                                 : Qt::AlignCenter);
        SB->addWidget(SBPanels[i], last ? 1 : 0);
    }
    layout->addWidget(SB);

    connect(btnMenu, &QToolButton::clicked, this, &TfrmMotrix3::btnMenuClick);
    connect(btnHome, &QToolButton::clicked, this, &TfrmMotrix3::btnHomeClick);
    connect(btnBack, &QToolButton::clicked, this, &TfrmMotrix3::btnBackClick);
    connect(Estilo, &QComboBox::textActivated, this, &TfrmMotrix3::EstiloChange);
}

void TfrmMotrix3::CreateSharedObjects() {
    Frame = new TFrame;
    Frame->SetValidaFrame(true);
    Serial = new TSerial;
    // Queued, so USBIn and USBOut run from this window's event loop and not inside the link's
    // callback.
    Serial->OnUSBArrival = [this](TSerial&) {
        QMetaObject::invokeMethod(this, &TfrmMotrix3::USBIn, Qt::QueuedConnection);
    };
    Serial->OnUSBRemove = [this](TSerial&) {
        QMetaObject::invokeMethod(this, &TfrmMotrix3::USBOut, Qt::QueuedConnection);
    };
    if (!Serial->USBRegister())
        qWarning("USB notifications unavailable; a scanner is found only at start-up");

    // Without a usable catalogue or log the program runs on; the catalogue screens say so.
    QDir root(DataRoot());
    // The folder is made before opening. A failure is kept in FCatalogueError and reported later,
    // after the window is shown.
    root.mkpath(QStringLiteral("db"));
    DM = new TDM(TDM::Kind::Catalogue, CatalogueFilePath());
    if (!DM->Open()) {
        FCatalogueError = DM->LastError();
        qWarning("Catalogue unavailable: %s", qUtf8Printable(FCatalogueError));
    }
    root.mkpath(QStringLiteral("log"));
    DM2 = new TDM(TDM::Kind::UsageLog, UsageLogFilePath());
    // The path of a damaged file that was set aside stays in FLogSetAside until ReportSetAsideOnce
    // clears it.
    DM2->CheckStat();
    FLogSetAside = DM2->SetAsideFile();

    DiagFLX = new TDiagFLX(SettingsFilePath());
    if (!DiagFLX->LastError().isEmpty())
        qWarning("Settings: %s", qUtf8Printable(DiagFLX->LastError()));
    FSettingsSetAside = DiagFLX->SetAsideFile();

    // Created after Serial and DiagFLX, which it works on; the destructor deletes it before them.
    CreateDetection();
    // A scanner already plugged in is found half a second from now.
    USBIn();
}

bool TfrmMotrix3::CatalogueAvailable() const {
    return DM != nullptr && DM->IsOpen();
}

int TfrmMotrix3::TileAreaHeight() const {
    // Room is kept for the horizontal scroll bar, so it never hides the bottom row.
    return ScrollBox->height() - ScrollBox->horizontalScrollBar()->sizeHint().height();
}

// Spontaneous shows, which come from the window system, skip FormShow; each show made by the
// program runs it again.
void TfrmMotrix3::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TfrmMotrix3::FormShow() {
    LoadBarPictures();
    // Posted rather than called, so the makes screen is built after the show has finished.
    PostMessage(WM_CARREGA_MONTADORA);
    if (!CatalogueAvailable())
        QMetaObject::invokeMethod(this, &TfrmMotrix3::ReportCatalogueOnce, Qt::QueuedConnection);
    if (!FSettingsSetAside.isEmpty() || !FLogSetAside.isEmpty())
        QMetaObject::invokeMethod(this, &TfrmMotrix3::ReportSetAsideOnce, Qt::QueuedConnection);
}

// Each path is cleared before its dialog opens, so a later call finds it empty and skips it; with
// both set, two dialogs appear in turn.
void TfrmMotrix3::ReportSetAsideOnce() {
    const std::pair<QString*, const char*> files[] = {
        {&FSettingsSetAside, "Aviso.ConfiguracaoDanificada"},
        {&FLogSetAside, "Aviso.RegistroDanificado"},
    };
    for (const auto& [file, key] : files) {
        if (file->isEmpty())
            continue;
        const QString text =
            ScreenText(kTable, QString::fromLatin1(key)).arg(QDir::toNativeSeparators(*file));
        file->clear();
        MessageDlgEx(LangText(QStringLiteral("IDS_0")), text, mtWarning,
                     {LangText(QStringLiteral("IDS_27"))}, 1, 1);
    }
}

// Two caption lines, then one path per data folder; with two folders the notice has four lines.
QString TfrmMotrix3::CatalogueNotice() const {
    QStringList lines{ScreenText(kTable, QStringLiteral("Aviso.SemCatalogo")),
                      ScreenText(kTable, QStringLiteral("Aviso.CatalogoProcurado"))};
    for (const QString& folder : DataFileFolders())
        lines << QDir::toNativeSeparators(
            QDir(folder).filePath(QStringLiteral("db/") + kCatalogueFileName));
    return lines.join(QLatin1Char('\n'));
}

void TfrmMotrix3::ReportCatalogueOnce() {
    // Skipped also when the catalogue has opened since the call was queued.
    if (FCatalogueReported || CatalogueAvailable())
        return;
    FCatalogueReported = true;
    FCatalogueNotice =
        ShowMessageForm(LangText(QStringLiteral("IDS_0")),
                        ScreenText(kTable, QStringLiteral("Aviso.SemCatalogo")), mtWarning);
    // A passing notice of one line: it closes by itself and never waits for an answer. The
    // notice beside the recordings tile stays, and names where the catalogue was looked for.
    QTimer::singleShot(8000, this, [this] {
        // The QPointer is null if the user already closed the notice.
        if (FCatalogueNotice)
            FCatalogueNotice->deleteLater();
    });
}

void TfrmMotrix3::PostMessage(int msg, int wParam, int code, const QString& caption) {
    // The current generation is stamped at posting time. The call goes by name through the
    // meta-object, so HandleMessage must stay a slot and WindowMessage a registered type.
    const WindowMessage m{msg, wParam, code, caption, FGeneration};
    QMetaObject::invokeMethod(this, "HandleMessage", Qt::QueuedConnection, Q_ARG(WindowMessage, m));
}

void TfrmMotrix3::btnMenuClick() {
    // Placed and raised only on opening, so the panel lies above the tiles built since it last
    // opened.
    SV->setVisible(!SV->isVisible());
    if (SV->isVisible()) {
        PlaceSidePanel();
        SV->raise();
    }
}

void TfrmMotrix3::PlaceSidePanel() {
    const QRect area = ScrollBox->geometry();
    // 420 pixels wide at FBody's left edge, matching the scroll area's top and height; both use
    // FBody's coordinates.
    SV->setGeometry(0, area.top(), 420, area.height());
}

void TfrmMotrix3::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Repositioned even while hidden, so it opens at the right size.
    PlaceSidePanel();
}

void TfrmMotrix3::EstiloChange(const QString& name) {
    // The bars stay on screen, so their pictures follow at once; every other screen loads its
    // pictures when it is next shown.
    if (SetActiveStyle(name))
        LoadBarPictures();
}

void TfrmMotrix3::LoadBarPictures() {
    LoadThemedButton(btnMenu, QStringLiteral("btnMenu"));
    LoadThemedButton(btnBack, QStringLiteral("btnBack"));
    LoadThemedButton(btnHome, QStringLiteral("btnHome"));
    frmTop->CarregaBotoes();
}

void TfrmMotrix3::ScrollTiles(bool right) {
    QScrollBar* bar = ScrollBox->horizontalScrollBar();
    // The range is the whole content width: a maximum of 900 with a page step of 600 gives 1500.
    const int range = bar->maximum() + bar->pageStep();
    const int position = right ? ScrollRightPosition(bar->value(), range, kScrollIncrement)
                               : ScrollLeftPosition(bar->value(), kScrollIncrement);
    bar->setValue(position);
}

bool TfrmMotrix3::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only events for widgets in this window scroll the tiles, so arrow keys in a dialog reach
        // the dialog.
        if ((key == Qt::Key_Right || key == Qt::Key_Left) && watched->isWidgetType() &&
            static_cast<QWidget*>(watched)->window() == this) {
            ScrollTiles(key == Qt::Key_Right);
            return true;
        }
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Presses on tiles within the double-click interval of a rebuild are swallowed; FRebuilt
        // is checked for validity because it is invalid until the first rebuild.
        if (watched->isWidgetType() && FTiles->isAncestorOf(static_cast<QWidget*>(watched)) &&
            FRebuilt.isValid() &&
            FRebuilt.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval())
            return true;
        break;
    case QEvent::Wheel:
        if (watched == ScrollBox->viewport()) {
            const auto* wheel = static_cast<QWheelEvent*>(event);
            // Vertical delta is preferred and horizontal is the fallback; a negative delta scrolls
            // right.
            const int delta =
                wheel->angleDelta().y() != 0 ? wheel->angleDelta().y() : wheel->angleDelta().x();
            if (delta != 0)
                ScrollTiles(delta < 0);
            // Swallowed even with a zero delta, so the viewport never scrolls by the wheel on its
            // own.
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::eventFilter(watched, event);
}

void TfrmMotrix3::RegisterWorker(QThread* worker) {
    // Held as QPointer, so a thread deleted elsewhere becomes null and StopWorkers skips it.
    FWorkers.append(worker);
}

void TfrmMotrix3::StopWorkers() {
    for (const QPointer<QThread>& worker : std::as_const(FWorkers)) {
        if (worker.isNull())
            continue;
        // Both calls together reach a thread that polls for interruption and a thread running its
        // own event loop.
        worker->requestInterruption();
        worker->quit();
        // On timeout the loop goes on to the next worker; the list is cleared all the same.
        if (!worker->wait(kWorkerStopMs))
            qWarning("A worker thread did not stop within %d ms", kWorkerStopMs);
    }
    FWorkers.clear();
}

void TfrmMotrix3::FreeDatabases() {
    // Can run twice, from ShutDown and the destructor, because the pointers are nulled after
    // deletion.
    delete DM;
    DM = nullptr;
    delete DM2;
    DM2 = nullptr;
}

void TfrmMotrix3::ShutDown() {
    if (FShutDown)
        return;
    // Set first, so the close button, closeEvent and the quit signal together run the work once.
    FShutDown = true;
    StopServerTraffic();
    StopWorkers();
    FreeDatabases();
    ThemeIni theme;
    // Saves the style in force and the sound box as they are at close.
    theme.Name = ActiveStyleName();
    theme.Snd1 = cbSnd1->isChecked();
    if (!WriteThemeIni(ThemeIniPath(), theme))
        qWarning("theme.ini could not be written");
}

void TfrmMotrix3::frmTopbtnCloseClick() {
    // ShutDown runs before close, so the call that closeEvent makes returns at once.
    ShutDown();
    close();
}

void TfrmMotrix3::closeEvent(QCloseEvent* event) {
    ShutDown();
    QWidget::closeEvent(event);
}
