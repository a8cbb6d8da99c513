/*
 * Builds the recording viewer's widgets, loads one recording after the first show, and keeps its
 * tiles linked. Loading reads the file through LoadRecording and, when the configuration was read,
 * looks up the catalogue. It then makes one tile per distinct used slot code, feeds each recorded
 * series to its slot's tile, fills the fault list and frames every tile on the recording's whole X
 * range. Afterwards the tiles report zoom, scroll and cursor moves by message, and the viewer
 * copies the sender's X range or cursor time to the others. Wheel events over the scroll area or
 * any chart scroll the tile column instead.
 */
#include "recorder/viewer/TfrmGraficosVLM.h"

#include "data/MessageDlg.h"
#include "data/TDM.h"
#include "data/TextTable.h"
#include "link/TFrame.h"
#include "recorder/RecordingFiles.h"
#include "recorder/TgraficoFrame.h"
#include "recorder/TileFeed.h"
#include "recorder/viewer/LinkedTiles.h"
#include "recorder/viewer/ViewerTexts.h"
#include "ui/BackBar.h"
#include "ui/ShellGlobals.h"
#include "ui/ShellPictures.h"
#include "ui/TfrmTop.h"
#include "ui/VisualStyles.h"
#include "ui/WrappedElidedLabel.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QScroller>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Pixel widths: the time column is fixed, and the code column is fitted to its contents, then
// clamped between the minimum and maximum (SizeFaultColumns).
constexpr int kTimeColumnWidth = 120;
constexpr int kCodeColumnMin = 100;
constexpr int kCodeColumnMax = 150;
// The fault list keeps one height however many faults it holds; longer lists scroll inside it.
constexpr int kFaultListHeight = 190;
// The X span shown for a recording whose points all lie at one time.
constexpr double kMinimumXSpan = 10;

// Deleter for the loading message window: closing it before deleting takes it off the screen as
// soon as its holder's scope ends, on every path out.
struct MessageWindowCloser {
    void operator()(QWidget* w) const {
        w->close();
        delete w;
    }
};
using MessageWindow = std::unique_ptr<QWidget, MessageWindowCloser>;

// A pixel size, unlike a point size, is not converted through the screen's logical DPI.
QFont PixelFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont f(QStringLiteral("Segoe UI"));
    f.setPixelSize(pixelSize);
    f.setWeight(weight);
    return f;
}

} // namespace

// fFaults gets its two texts from the viewer's table at construction.
TfrmGraficosVLM::TfrmGraficosVLM(QWidget* parent)
    : QDialog(parent), fFaults(ViewerText("IDS_37"), ViewerText("IDS_41")) {
    setObjectName(QStringLiteral("frmGraficosVLM"));
    setWindowFlag(Qt::FramelessWindowHint);
    setWindowState(Qt::WindowMaximized);
    // BuildWidgets must run before Translate, which writes into Label5, Label2 and LVFalhas.
    BuildWidgets();
    Translate(ViewerLanguage());
}

TfrmGraficosVLM::~TfrmGraficosVLM() = default;

// The column inside the scroll area holds, from top to bottom, the notice, the heading, the fault
// list, the tiles and a closing stretch.
void TfrmGraficosVLM::BuildWidgets() {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    frmTop = new TfrmTop(this);
    // Leaving goes only through the back button, which accepts the dialog.
    frmTop->btnClose->hide();
    layout->addWidget(frmTop);

    const BackBar bar = MakeBackBar(this, 21, [this] { btnBackClick(); });
    btnBack = bar.btnBack;
    Label5 = bar.Label5;
    lblSistema = bar.lblSistema;
    layout->addWidget(bar.Panel1);

    ScrollBox = new QScrollArea(this);
    ScrollBox->setObjectName(QStringLiteral("ScrollBox"));
    ScrollBox->setFrameShape(QFrame::NoFrame);
    // The content takes the viewport's width and scrolls only vertically.
    ScrollBox->setWidgetResizable(true);
    ScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The same step that WheelScroll moves by per wheel event.
    ScrollBox->verticalScrollBar()->setSingleStep(kScrollIncrement);
    fContent = new QWidget;
    fContent->setObjectName(QStringLiteral("ScrollBoxContent"));
    fContentLayout = new QVBoxLayout(fContent);
    fContentLayout->setContentsMargins(kTileGap, 0, kTileGap, kTileGap);
    fContentLayout->setSpacing(kTileGap);

    // The notice names the recording's files, whose names may be one long word: it wraps
    // anywhere and takes the height of all its lines.
    lblAviso = new WrappedElidedLabel(fContent);
    lblAviso->setObjectName(QStringLiteral("Notice"));
    lblAviso->setFont(PixelFont(16));
    lblAviso->setWordWrap(true);
    lblAviso->setContentsMargins(8, 6, 8, 0);
    // Stays hidden until ShowNotices has at least one line to show.
    lblAviso->hide();
    fContentLayout->addWidget(lblAviso);

    auto* Panel4 = new QWidget(fContent);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto* head = new QVBoxLayout(Panel4);
    head->setContentsMargins(8, 6, 8, 0);
    head->setSpacing(2);
    Label2 = new QLabel(Panel4);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setFont(PixelFont(24, QFont::DemiBold));
    Shape2 = new QFrame(Panel4);
    Shape2->setObjectName(QStringLiteral("Shape2"));
    Shape2->setFixedHeight(6);
    Shape2->setStyleSheet(QStringLiteral("background-color: #d00000; border-radius: 3px;"));
    head->addWidget(Label2);
    head->addWidget(Shape2);
    fContentLayout->addWidget(Panel4);

    LVFalhas = new QTreeWidget(fContent);
    LVFalhas->setObjectName(QStringLiteral("LVFalhas"));
    LVFalhas->setColumnCount(3);
    LVFalhas->setRootIsDecorated(false);
    LVFalhas->setUniformRowHeights(true);
    LVFalhas->setEditTriggers(QAbstractItemView::NoEditTriggers);
    LVFalhas->setSelectionBehavior(QAbstractItemView::SelectRows);
    LVFalhas->setSelectionMode(QAbstractItemView::SingleSelection);
    LVFalhas->setAlternatingRowColors(true);
    LVFalhas->header()->setSectionsClickable(false);
    // The styles colour the list's text, which the header would inherit over its own light
    // background; a header of its own reads under every style.
    LVFalhas->header()->setStyleSheet(
        QStringLiteral("QHeaderView::section { background-color: #3c3c3c; color: #ffffff; "
                       "padding: 4px; border: none; border-right: 1px solid #5a5a5a; }"));
    LVFalhas->header()->setStretchLastSection(true);
    LVFalhas->setFixedHeight(kFaultListHeight);
    LVFalhas->setFont(PixelFont(16));
    LVFalhas->setColumnWidth(0, kTimeColumnWidth);
    // The code column starts at its minimum, and SizeFaultColumns fits it once the rows are in.
    LVFalhas->setColumnWidth(1, kCodeColumnMin);
    fContentLayout->addWidget(LVFalhas);
    // LVFalhasClick reads the current item instead of the clicked one and acts only when it is
    // selected.
    connect(LVFalhas, &QTreeWidget::itemClicked, this, &TfrmGraficosVLM::LVFalhasClick);

    // The tiles go between the fault list and this stretch, in slot order.
    fContentLayout->addStretch(1);
    ScrollBox->setWidget(fContent);
    // Wheel events over the empty parts of the column reach eventFilter here; each chart gets the
    // same filter in MakeTile.
    ScrollBox->viewport()->installEventFilter(this);
    // Touch drags scroll the column kinetically.
    QScroller::grabGesture(ScrollBox->viewport(), QScroller::TouchGesture);
    layout->addWidget(ScrollBox, 1);
}

// The language is set on the shared viewer table, so every later ViewerText and the language
// Carrega gives to new tiles follow it.
void TfrmGraficosVLM::Translate(int language) {
    TextTable& texts = ViewerTable();
    texts.SetLanguage(language);
    Label5->setText(texts.GetTextOrDefault(QStringLiteral("Label5.Caption")));
    Label2->setText(texts.GetTextOrDefault(QStringLiteral("Label2.Caption")));
    LVFalhas->setHeaderLabels({texts.GetTextOrDefault(QStringLiteral("LVFalhas.Column0")),
                               texts.GetTextOrDefault(QStringLiteral("LVFalhas.Column1")),
                               texts.GetTextOrDefault(QStringLiteral("LVFalhas.Column2"))});
    // Before loading there are no tiles yet, so only the captions change.
    for (TgraficoFrame* tile : Tiles())
        tile->SetLanguage(language);
}

// Loading is posted to the event loop, so the dialog is drawn before the long work starts. A later
// show posts nothing once loading has begun.
void TfrmGraficosVLM::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!fLoadStarted)
        QTimer::singleShot(0, this, [this] { FormShow(); });
}

// Tests may call it directly. Any later call only returns the first result.
bool TfrmGraficosVLM::FormShow() {
    if (fLoadStarted)
        return fLoadOk;
    // Set first, so a show event handled during the processEvents below posts no second load.
    fLoadStarted = true;

    frmTop->Preenche();
    frmTop->btnClose->hide();
    setWindowTitle(QStringLiteral("VLM"));
    LoadThemedButton(btnBack, QStringLiteral("btnBack"));
    Translate(ViewerLanguage());

    QString error;
    {
        // The scope closes the loading window as soon as Carrega returns, before any error or
        // warning dialog opens.
        const MessageWindow loading(
            ShowMessageForm(ViewerText("IDS_0"), ViewerText("IDS_1"), mtInformation));
        // Lets the message window be drawn; no click reaches a half-loaded viewer.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        LVFalhas->clear();
        fLoadOk = Carrega(&error);
    }
    if (!fLoadOk) {
        MessageDlgEx(ViewerText("IDS_0"), ViewerText("LOAD_ERROR").arg(error), mtError,
                     {ViewerText("OK")}, 1, 1);
        return false;
    }
    // Warnings come only after a successful load and after the loading window has gone.
    ReportWarnings();
    return true;
}

// Builds the tiles, feeds them their points, lists the faults and frames the view. Returns false
// with *error when the file cannot be loaded or feeding a series to its tile fails.
bool TfrmGraficosVLM::Carrega(QString* error) {
    // The codec from SetCodec comes first, then the global Frame. Without either, a codec of the
    // viewer's own is made and lives as long as the viewer.
    TFrame* codec = fCodec != nullptr ? fCodec : Frame;
    if (codec == nullptr) {
        fOwnCodec = std::make_unique<TFrame>();
        codec = fOwnCodec.get();
    }
    // The points go straight into the form the tiles keep them in.
    TileSeriesSink points;
    auto loaded = LoadRecording(VLMFile, *codec, error, &points);
    if (!loaded)
        return false;
    const RecordingConfig& config = loaded->config;
    const RecordingData& recording = loaded->data;
    // Kept for ReportWarnings, which runs after the loading window has closed.
    fSkipped = recording.skipped;
    fEnd = recording.end;
    fTimeWentBackwards = recording.timeWentBackwards;

    QStringList notices;
    ParameterCatalogue parameters;
    bool titled = false;
    if (loaded->configFile != LoadedRecording::ConfigFile::Read) {
        // No system to look up: the tiles are those of the codes in the records.
        const char* key =
            loaded->configFile == LoadedRecording::ConfigFile::Missing ? "CFG_MISSING" : "CFG_BAD";
        notices << ViewerText(key).arg(QFileInfo(loaded->configPath).fileName());
    } else {
        QString why;
        // Parameter titles and limits come from the catalogue only when every lookup in
        // ReadCatalogue succeeded.
        titled = ReadCatalogue(config, &parameters, &why);
        if (!titled) {
            qWarning("viewer: catalogue not read: %s", qUtf8Printable(why));
            notices << ViewerText("NO_CATALOGUE");
        }
    }

    const int language = ViewerTable().Language();
    // An unused slot, or a code that already has a tile, leaves Graficos[slot] null. For example,
    // codes 12, 30 and 12 in three used slots give tiles in slots 0 and 1, and slot 2 stays empty.
    for (std::size_t slot = 0; slot < RecordingConfig::kSlots; ++slot) {
        const int code = config.params[slot];
        if (!config.SlotUsed(slot) || Tile(code) != nullptr)
            continue;
        ParameterInfo info;
        if (titled)
            info = parameters.Find(code);
        else
            info.title = ViewerText("PARAM_CODE").arg(code);
        Graficos[slot] = MakeTile(code, info, language);
    }

    // Series s takes its points from index s of the sink. A series whose slot holds no tile is
    // skipped along with its points.
    for (std::size_t s = 0; s < recording.series.size(); ++s) {
        const RecordedSeries& series = recording.series[s];
        TgraficoFrame* tile = Graficos[static_cast<std::size_t>(series.slot)];
        if (tile != nullptr && !FeedTile(*tile, series, points.Take(s))) {
            *error = QString::fromLatin1(TgraficoFrame::kTimeIndexesError);
            return false;
        }
    }

    // The rows go in with painting held off, so the list repaints once.
    LVFalhas->setUpdatesEnabled(false);
    for (const FaultBatch& batch : recording.faultBatches)
        processaFalhas(batch);
    // Sized after every row is in, so the columns fit the longest text.
    SizeFaultColumns();
    LVFalhas->setUpdatesEnabled(true);

    bool anyPoints = false;
    for (TgraficoFrame* tile : Tiles()) {
        tile->RefreshDisplays();
        anyPoints = anyPoints || tile->HasPoints();
        if (!tile->Faixa() && tile->HasPoints()) {
            // No limits to frame the line: frame the values themselves.
            const double pad = std::max((tile->RunningMax() - tile->RunningMin()) / 10, 1.0);
            tile->graf01->SetYAxisRange(tile->RunningMin() - pad, tile->RunningMax() + pad);
        }
        tile->graf01->SetToolBarMode(StripChart::Mode::Cursor);
    }
    // The empty-recording notice appears only when no tile has points and no fault was listed.
    if (!anyPoints && LVFalhas->topLevelItemCount() == 0)
        notices << ViewerText("EMPTY");
    ShowNotices(notices);
    // Runs last, once every tile holds its points.
    ShowWholeRecording();
    return true;
}

bool TfrmGraficosVLM::ReadCatalogue(const RecordingConfig& config, ParameterCatalogue* parameters,
                                    QString* error) {
    // DM's database is used only when SetCatalogue was not called.
    if (!fCatalogueSet && DM != nullptr)
        fCatalogue = DM->Database();
    RecordingVehicle vehicle;
    if (!QueryRecordingVehicle(fCatalogue, config.model, config.system, &vehicle, error))
        return false;
    // The codes of the vehicle row are stored on the viewer before the parameters and fault texts
    // are loaded with them.
    codigo_grupo_falhas = vehicle.codigo_grupo_falhas;
    codigo_falhas_genericas = vehicle.codigo_falhas_genericas;
    codigo_grupo_parametros = vehicle.codigo_grupo_parametros;
    codigo_grupo_visualgraph = vehicle.codigo_grupo_visualgraph;
    // Both loads must succeed. If the fault texts fail after the parameters loaded, the result is
    // still false and the tiles are titled by code.
    if (!parameters->Load(fCatalogue, codigo_grupo_visualgraph, codigo_grupo_parametros, error) ||
        !fFaults.Load(fCatalogue, codigo_grupo_falhas, codigo_falhas_genericas, error))
        return false;
    // The vehicle caption goes after the file name the opener put there.
    lblSistema->setText(lblSistema->text() + VehicleCaption(vehicle));
    return true;
}

void TfrmGraficosVLM::ShowNotices(const QStringList& lines) {
    lblAviso->setText(lines.join(QLatin1Char('\n')));
    lblAviso->setVisible(!lines.isEmpty());
}

TgraficoFrame* TfrmGraficosVLM::MakeTile(int codigo, const ParameterInfo& info, int language) {
    auto* tile = new TgraficoFrame(fContent);
    tile->setObjectName(QStringLiteral("grafico%1").arg(codigo));
    tile->setFixedHeight(kTileHeight);
    tile->SetCodigo(codigo);
    // Any value above 1 lets the tile report to its host.
    tile->SetHandle(reinterpret_cast<quintptr>(this));
    tile->SetisFormated(false);
    tile->SetLanguage(language);
    // The style sheet gives the tile no colours of its own: the chart takes the style's window
    // colour, with text that reads on it.
    const QColor window = ActiveStyleWindowColour();
    tile->graf01->SetColours(window,
                             window.lightness() < 128 ? QColor(Qt::white) : QColor(Qt::black));
    if (info.hasLimits) {
        // A tile with limits is framed by them, and Carrega's framing by the tile's values then
        // leaves it alone.
        tile->SetFaixa(true);
        tile->SetMin(info.lim_inf);
        tile->SetMax(info.lim_sup);
    }
    tile->graf01->SetTitleText(info.title);
    tile->graf01->SetToolBarMode(StripChart::Mode::Plot);
    tile->graf01->installEventFilter(this);
    // The Y labels differ in width from tile to tile; one margin for all keeps the times lined up.
    if (fLeftMargins == nullptr)
        fLeftMargins = new QCPMarginGroup(tile->graf01);
    tile->graf01->axisRect()->setMarginGroup(QCP::msLeft, fLeftMargins);
    // Each layout of a tile's plot may change the shared margin, so the other tiles are brought to
    // it.
    connect(tile->graf01, &QCustomPlot::afterLayout, this, [this, tile] { ShareLeftMargin(tile); });
    // Before the stretch that closes the column.
    fContentLayout->insertWidget(fContentLayout->count() - 1, tile);
    // The tile's zoom, scroll and cursor messages all go through HandleTileMessage.
    connect(tile, &TgraficoFrame::TileMessage, this,
            [this](int message, int wParam, qint64 lParam) {
                HandleTileMessage(message, wParam, lParam);
            });
    return tile;
}

void TfrmGraficosVLM::ShareLeftMargin(const TgraficoFrame* changed) {
    // The group gives a tile the widest margin when that tile is laid out; the others take a
    // changed one at their next layout, brought forward here.
    const int left = changed->graf01->axisRect()->margins().left();
    // Only tiles whose margin still differs are replotted, so the replots stop once every margin
    // is equal.
    for (TgraficoFrame* tile : Tiles())
        if (tile != changed && tile->graf01->axisRect()->margins().left() != left)
            tile->graf01->replot(QCustomPlot::rpQueuedReplot);
}

// All faults of a batch share one time. It is shown as text and also kept as a number in UserRole
// for LVFalhasClick, and the batch's rows go in with one call.
void TfrmGraficosVLM::processaFalhas(const FaultBatch& batch) {
    const QString time = QString::number(batch.Cronometro);
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(batch.faults.size()));
    for (const RecordedFault& fault : batch.faults) {
        const FaultRowText text = fFaults.Describe(fault);
        auto* item = new QTreeWidgetItem(QStringList{time, text.codigo, text.descricao});
        item->setData(0, Qt::UserRole, QVariant::fromValue<qulonglong>(batch.Cronometro));
        rows.append(item);
    }
    LVFalhas->addTopLevelItems(rows);
}

// If the code column's contents need 80 pixels they get kCodeColumnMin, 100; if they need 200 they
// get kCodeColumnMax, 150. The description column then fits its own contents.
void TfrmGraficosVLM::SizeFaultColumns() {
    LVFalhas->setColumnWidth(0, kTimeColumnWidth);
    LVFalhas->resizeColumnToContents(1);
    LVFalhas->setColumnWidth(1,
                             std::clamp(LVFalhas->columnWidth(1), kCodeColumnMin, kCodeColumnMax));
    LVFalhas->resizeColumnToContents(2);
}

// Takes the union of the tiles' data ranges, so tiles spanning 0 to 50 and 10 to 80 all show 0 to
// 80. A recording at the single time 7 shows 2 to 12 (kMinimumXSpan of 10 around 7).
void TfrmGraficosVLM::ShowWholeRecording() {
    bool any = false;
    QCPRange whole;
    for (TgraficoFrame* tile : Tiles()) {
        QCPRange r;
        if (!DataXRange(*tile->graf01, &r))
            continue;
        whole = any ? QCPRange(std::min(whole.lower, r.lower), std::max(whole.upper, r.upper)) : r;
        any = true;
    }
    // When no tile has points, the axes keep their ranges and fRecordingStart stays 0.
    if (!any)
        return;
    whole = WithMinimumSpan(whole, kMinimumXSpan);
    // The lower bound after widening; LVFalhasClick keeps views from starting before it.
    fRecordingStart = whole.lower;
    for (TgraficoFrame* tile : Tiles())
        SetXRange(*tile->graf01, whole);
}

// With 7 damaged stretches, lines are written for the first 5, then one total line gives the bytes
// of all 7 and the count 7.
void TfrmGraficosVLM::ReportWarnings() {
    // Each damaged stretch where it lies, the first few of them; then how much in all.
    constexpr std::size_t kStretchLines = 5;
    QStringList lines;
    std::size_t bytes = 0;
    for (const SkippedStretch& stretch : fSkipped) {
        bytes += stretch.bytes;
        if (lines.size() < static_cast<qsizetype>(kStretchLines))
            lines << ViewerText("SKIPPED_STRETCH")
                         .arg(stretch.bytes)
                         .arg(stretch.offset)
                         .arg(stretch.Cronometro);
    }
    if (!fSkipped.empty())
        lines << ViewerText("SKIPPED_TOTAL").arg(bytes).arg(fSkipped.size());
    // Any way of ending other than EndOfData is reported as a cut record.
    if (fEnd != RecordingEnd::EndOfData)
        lines << ViewerText("CUT_RECORD");
    if (fTimeWentBackwards)
        lines << ViewerText("TIME_BACKWARDS");
    if (!lines.isEmpty())
        MessageDlgEx(ViewerText("IDS_0"), lines.join(QLatin1Char('\n')), mtWarning,
                     {ViewerText("OK")}, 1, 1);
}

// Slots left null by Carrega are skipped.
std::vector<TgraficoFrame*> TfrmGraficosVLM::Tiles() const {
    std::vector<TgraficoFrame*> out;
    for (TgraficoFrame* tile : Graficos)
        if (tile != nullptr)
            out.push_back(tile);
    return out;
}

// Carrega gives each code at most one tile, so the first match is the only one.
TgraficoFrame* TfrmGraficosVLM::Tile(int codigo) const {
    for (TgraficoFrame* tile : Graficos)
        if (tile != nullptr && tile->Codigo() == codigo)
            return tile;
    return nullptr;
}

void TfrmGraficosVLM::HandleTileMessage(int message, int wParam, qint64 lParam) {
    // Messages arriving while MoveCursorsTo moves other tiles' cursors are dropped, so they do not
    // start a second round of linking.
    if (fLinking)
        return;
    switch (message) {
    // The sender has already zoomed or scrolled itself. All four handlers copy its resulting range
    // to the others in the same way.
    case TgraficoFrame::kMsgZoomIn:
        ZommIn(wParam);
        break;
    case TgraficoFrame::kMsgZoomOut:
        ZommOut(wParam);
        break;
    case TgraficoFrame::kMsgScrollLeft:
        MoveLeft(wParam);
        break;
    case TgraficoFrame::kMsgScrollRight:
        MoveRigth(wParam);
        break;
    case TgraficoFrame::kMsgCursor:
        MoveCursor(wParam, lParam);
        break;
    default:
        break;
    }
}

void TfrmGraficosVLM::ZommIn(int wParam) {
    LinkXRange(wParam);
}

void TfrmGraficosVLM::ZommOut(int wParam) {
    LinkXRange(wParam);
}

void TfrmGraficosVLM::MoveLeft(int wParam) {
    LinkXRange(wParam);
}

void TfrmGraficosVLM::MoveRigth(int wParam) {
    LinkXRange(wParam);
}

void TfrmGraficosVLM::LinkXRange(int wParam) {
    const TgraficoFrame* sender = Tile(wParam);
    // A code that names no tile is ignored.
    if (sender == nullptr)
        return;
    const QCPRange range = sender->graf01->xAxis->range();
    for (TgraficoFrame* tile : Tiles())
        if (tile != sender)
            SetXRange(*tile->graf01, range);
}

void TfrmGraficosVLM::MoveCursor(int wParam, qint64 lParam) {
    const TgraficoFrame* sender = Tile(wParam);
    // lParam is the sender's point index. An index outside its points is ignored.
    if (sender == nullptr || lParam < 0 || lParam >= sender->graf01->PointCount())
        return;
    // The index becomes a time, and each other tile looks up its own index for that time.
    MoveCursorsTo(sender->graf01->XAt(static_cast<int>(lParam)), sender);
}

void TfrmGraficosVLM::MoveCursorsTo(double x, const TgraficoFrame* except) {
    fLinking = true;
    for (TgraficoFrame* tile : Tiles()) {
        if (tile == except)
            continue;
        // A tile without points gets -1 and keeps its cursor where it is.
        const int index = IndexAtOrAfter(*tile->graf01, x);
        if (index >= 0)
            tile->graf01->SetCursorIndex(index);
    }
    fLinking = false;
}

void TfrmGraficosVLM::LVFalhasClick() {
    const QTreeWidgetItem* row = LVFalhas->currentItem();
    if (row == nullptr || !row->isSelected())
        return;
    // The batch time stored by processaFalhas.
    const auto time = static_cast<double>(row->data(0, Qt::UserRole).toULongLong());
    MoveCursorsTo(time, nullptr);
    // The tiles share one X range; it moves, when needed, to show the fault's time.
    const std::vector<TgraficoFrame*> tiles = Tiles();
    if (tiles.empty())
        return;
    // With the view at 100 to 200, a fault at 250 gives 200 to 300, and a fault at 150 keeps the
    // view as it is.
    QCPRange shown = RangeShowing(tiles.front()->graf01->xAxis->range(), time);
    // With start 0, view 100 to 200 and a fault at 20, centring gives -30 to 70, which is shifted
    // by 30 to 0 to 100.
    if (shown.lower < fRecordingStart && time >= fRecordingStart)
        shown += fRecordingStart - shown.lower; // no empty time before the recording's start
    for (TgraficoFrame* tile : tiles)
        SetXRange(*tile->graf01, shown);
}

void TfrmGraficosVLM::btnBackClick() {
    accept();
}

// Each wheel event moves one fixed step, whatever its size. A negative delta (wheel turned towards
// the user) scrolls down, clamped to the bar's range.
void TfrmGraficosVLM::WheelScroll(int angleDelta) {
    if (angleDelta == 0)
        return;
    QScrollBar* bar = ScrollBox->verticalScrollBar();
    const int step = angleDelta < 0 ? kScrollIncrement : -kScrollIncrement;
    bar->setValue(std::clamp(bar->value() + step, 0, bar->maximum()));
}

bool TfrmGraficosVLM::eventFilter(QObject* watched, QEvent* event) {
    // A wheel event over the viewport or over any chart is consumed here, so the chart never
    // receives it and the column scrolls instead.
    if (event->type() == QEvent::Wheel &&
        (watched == ScrollBox->viewport() || qobject_cast<StripChart*>(watched) != nullptr)) {
        WheelScroll(static_cast<QWheelEvent*>(event)->angleDelta().y());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
