/*
 * Builds one value tile and turns its stored value into what it shows. SetValue only keeps a
 * format and a value; Update lays the tile out again through SetFormato when the format is new,
 * then draws either a number through DrawNumber, which colours the figure and moves the LED bar
 * against the limits, or a text in the label. The limit bar shows only when VisualGraph is on, the
 * limits differ and the layout is numeric, and SetMin and SetMax redo its labels through
 * LimitText. Captions come from one text table that all tiles share and that is loaded on first
 * use.
 */
#include "live/TcontFrame.h"

#include "data/ResourceHelpers.h"
#include "data/TextTable.h"
#include "link/ValueFormats.h"
#include "live/LedBar.h"
#include "recorder/ValueDisplay.h"
#include "ui/ShellPictures.h"
#include "ui/VisualStyles.h"
#include "ui/WrappedElidedLabel.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitLiveResourcesOnce() {
    Q_INIT_RESOURCE(live);
}

namespace {

// Window-system colours are blue, green, red from the high byte down: $4400 is dark green.
const QColor kFigureNormal(0x00, 0x44, 0x00);     // $4400
const QColor kFigureOutside(0x80, 0x00, 0x00);    // $80
const QColor kSectionOutside(0xFF, 0x00, 0x00);   // $FF
const QColor kSectionNormal(0x00, 0xFF, 0x00);    // $FF00
const QColor kFigureBackground(0xB4, 0xB6, 0xBA); // 12236212

using valuefmt::IsInteger;
using valuefmt::IsReal;

// Made on the first call and kept to the program's end, so every tile shares one table; C++ runs
// the initialiser once even when calls overlap.
const TextTable& Texts() {
    static TextTable* table = [] {
        InitLiveResourcesOnce();
        auto* t = new TextTable;
        t->LoadFromResource(QStringLiteral(":/live/texts/TcontFrame.tsv"));
        return t;
    }();
    return *table;
}

// The icon size follows the picture, so each button shows its image at the image's own size.
void SetButtonImage(QToolButton* button, const QString& name) {
    const QPixmap picture = ShellPng(name);
    button->setIcon(QIcon(picture));
    button->setIconSize(picture.size());
}

} // namespace

TcontFrame::TcontFrame(QWidget* owner) : QFrame(owner) {
    setObjectName(QStringLiteral("contFrame"));
    setFixedSize(kWidth, kHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(10, 10, 10, 10);

    pnlMain = new QFrame(this);
    pnlMain->setObjectName(QStringLiteral("pnlMain"));
    pnlMain->setFrameStyle(QFrame::Panel | QFrame::Raised);
    pnlMain->setLineWidth(3);
    outer->addWidget(pnlMain);
    auto* main = new QVBoxLayout(pnlMain);
    main->setContentsMargins(3, 3, 3, 3);
    main->setSpacing(0);

    // The title in the regular weight: the light one's thin strokes at this size never reach
    // their colour on this system's fonts, and read too faintly on the light styles.
    const QFont regular = font();
    // The catalogue's title and the scanner's text wrap inside the tile, elided when they do not
    // fit: the title in the middle, so that its unit at the end stays.
    auto* title = new WrappedElidedLabel(pnlMain);
    title->SetElideMode(Qt::ElideMiddle);
    pnlTitulo = title;
    pnlTitulo->setObjectName(QStringLiteral("pnlTitulo"));
    pnlTitulo->setAlignment(Qt::AlignCenter);
    pnlTitulo->setFont(regular);
    pnlTitulo->setFixedHeight(49);
    main->addWidget(pnlTitulo);

    // pnlValorAtual takes the place of pnlMain's caption while shown. Neither has a background
    // of its own: their texts, like the title's, take the style's colour on the tile.
    auto* middle = new QWidget(pnlMain);
    auto* stack = new QGridLayout(middle);
    stack->setContentsMargins(0, 0, 0, 0);
    QFont bold = regular;
    bold.setBold(true);
    lblCaption = new QLabel(middle);
    lblCaption->setAlignment(Qt::AlignCenter);
    lblCaption->setFont(bold);
    stack->addWidget(lblCaption, 0, 0);
    pnlValorAtual = new QWidget(middle);
    pnlValorAtual->setObjectName(QStringLiteral("pnlValorAtual"));
    // The caption and the value panel share the grid's one cell; ShowValuePanel shows one and
    // hides the other.
    stack->addWidget(pnlValorAtual, 0, 0);
    main->addWidget(middle, 1);

    auto* valueRow = new QHBoxLayout(pnlValorAtual);
    valueRow->setContentsMargins(0, 0, 0, 0);
    btnZoom = new QToolButton(pnlValorAtual);
    btnZoom->setObjectName(QStringLiteral("btnZoom"));
    btnZoom->setAutoRaise(true);
    iADValorAtual = new ValueDisplay(kFigureNormal, 10, pnlValorAtual);
    iADValorAtual->setObjectName(QStringLiteral("iADValorAtual"));
    iADValorAtual->setAlignment(Qt::AlignCenter);
    iADValorAtual->SetBackgroundColour(kFigureBackground);
    iADValorAtual->SetPrecision(0);
    QFont figure = iADValorAtual->font();
    figure.setPixelSize(53);
    iADValorAtual->setFont(figure);
    lblValorAtual = new WrappedElidedLabel(pnlValorAtual);
    lblValorAtual->setObjectName(QStringLiteral("lblValorAtual"));
    lblValorAtual->setAlignment(Qt::AlignCenter);
    lblValorAtual->setFont(bold);
    lblValorAtual->hide();
    btnGrafico = new QToolButton(pnlValorAtual);
    btnGrafico->setObjectName(QStringLiteral("btnGrafico"));
    btnGrafico->setAutoRaise(true);
    // The figure and the text label share one cell as well; SetFormato shows the figure for a
    // number format and the label for any other.
    auto* figureCell = new QGridLayout;
    figureCell->addWidget(iADValorAtual, 0, 0);
    figureCell->addWidget(lblValorAtual, 0, 0);
    valueRow->addWidget(btnZoom);
    valueRow->addLayout(figureCell, 1);
    valueRow->addWidget(btnGrafico);
    // The caption stays until SetFormato sees a format other than the current one, which starts at
    // 0.
    ShowValuePanel(false);

    pnlVG = new QWidget(pnlMain);
    pnlVG->setObjectName(QStringLiteral("pnlVG"));
    pnlVG->setFixedHeight(38);
    auto* bar = new QHBoxLayout(pnlVG);
    bar->setContentsMargins(0, 0, 0, 0);
    pnlValorMin = new QLabel(pnlVG);
    pnlValorMax = new QLabel(pnlVG);
    for (QLabel* label : {pnlValorMin, pnlValorMax}) {
        label->setFixedWidth(80);
        label->setAlignment(Qt::AlignCenter);
    }
    iLedBar = new LedBar(pnlVG);
    iLedBar->setObjectName(QStringLiteral("iLedBar"));
    bar->addWidget(pnlValorMin);
    bar->addWidget(iLedBar, 1);
    bar->addWidget(pnlValorMax);
    main->addWidget(pnlVG);
    // Hidden until ShowBarPanel finds limits and a numeric layout.
    pnlVG->hide();

    SetButtonImage(btnZoom, ThemedPngName(QStringLiteral("btnZoomCont"), ActiveStyleIsGlossy()));
    SetChartMarked(false);
    // The chart button only toggles the mark and swaps its image.
    connect(btnGrafico, &QToolButton::clicked, this, [this] { SetChartMarked(!fChartMarked); });
    // The signal carries the tile's idx, so one handler can serve every tile.
    connect(btnZoom, &QToolButton::clicked, this, [this] { Q_EMIT ZoomClick(idx); });
    ShowCaption();
}

// The three SetValue overloads only store. A number leaves FVlrString as it was and a text leaves
// FVlrReal, and Update picks the one to draw by FFmt.
void TcontFrame::SetValue(std::uint8_t fmt, double vlr) {
    FFmt = fmt;
    FVlrReal = vlr;
}

void TcontFrame::SetValue(std::uint8_t fmt, const QString& vlr) {
    FFmt = fmt;
    FVlrString = vlr;
}

void TcontFrame::SetValue(std::uint8_t fmt, int vlr) {
    FFmt = fmt;
    FVlrReal = vlr;
}

// A repeat of the current format returns at once, so the call Update makes for each value lays out
// only when the format changes; fLayouts counts those layouts.
void TcontFrame::SetFormato(std::uint8_t v) {
    if (v == fFormato)
        return;
    fFormato = v;
    ++fLayouts;
    const bool number = valuefmt::IsNumber(v);
    if (number) {
        // A real format's low four bits are its decimals: one whose low bits are 2 shows two, and
        // an integer format shows none.
        fPrecisao = IsReal(v) ? (v & 0x0F) : 0;
        iADValorAtual->SetPrecision(fPrecisao);
    }
    // A non-number format is laid out as text, which also keeps the limit bar hidden through
    // ShowBarPanel.
    fTextLayout = !number;
    lblValorAtual->setVisible(!number);
    iADValorAtual->setVisible(number);
    btnGrafico->setVisible(number);
    btnZoom->setVisible(number);
    ShowValuePanel(true);
    ShowBarPanel();
}

void TcontFrame::Update() {
    SetFormato(FFmt);
    // The format is applied first, so the value goes to the widget that is shown. An integer
    // format cuts toward zero: 7.9 shows 7 and -7.9 shows -7. A text loses its NUL characters.
    if (IsReal(FFmt))
        DrawNumber(FVlrReal);
    else if (IsInteger(FFmt))
        DrawNumber(std::trunc(FVlrReal));
    else
        lblValorAtual->setText(QString(FVlrString).remove(QChar(u'\0')));
}

void TcontFrame::DrawNumber(double value) {
    // A NaN or infinite value blanks the figure and puts the bar back at the minimum in the normal
    // colours.
    if (!std::isfinite(value)) {
        iADValorAtual->Clear();
        iADValorAtual->SetFigureColour(kFigureNormal);
        iLedBar->SetPosition(fMin);
        iLedBar->SetSectionColour(kSectionNormal);
        return;
    }
    iADValorAtual->SetNumber(value);
    // Without limits only the figure is drawn, and the bar stays as it was.
    if (!HasLimits()) {
        iADValorAtual->SetFigureColour(kFigureNormal);
        return;
    }
    // The bar's position is capped at fMax, while values below fMin go to it unchanged: with
    // limits 0 and 100, 130 puts the bar at 100 and -5 at -5, both coloured as outside.
    iLedBar->SetPosition(value > fMax ? fMax : value);
    const bool outside = value < fMin || value > fMax;
    iADValorAtual->SetFigureColour(outside ? kFigureOutside : kFigureNormal);
    iLedBar->SetSectionColour(outside ? kSectionOutside : kSectionNormal);
}

// Whole numbers print without decimals, others with three, then trailing zeros and a bare
// separator are cut: 2.5 gives "2.5" and 3.1416 gives "3.142". -0.0004 prints "-0.000", trims to
// "-0" and ends as "0"; a non-finite value gives an empty text.
QString TcontFrame::LimitText(double x) {
    if (!std::isfinite(x))
        return {};
    // The figure's locale, so that the figure and the limit labels share one separator.
    const QLocale locale = FigureLocale();
    const double whole = std::trunc(x) + 0.0; // no "-0"
    if (x == whole)
        return locale.toString(whole, 'f', 0);
    QString text = locale.toString(x, 'f', 3);
    while (text.endsWith(locale.zeroDigit()))
        text.chop(locale.zeroDigit().size());
    if (text.endsWith(locale.decimalPoint()))
        text.chop(locale.decimalPoint().size());
    if (text == locale.negativeSign() + locale.zeroDigit())
        text = locale.zeroDigit();
    return text;
}

// Each limit change checks the bar again, so equal limits hide it.
void TcontFrame::SetMin(double x) {
    fMin = x;
    pnlValorMin->setText(LimitText(x));
    iLedBar->SetMinimum(x);
    ShowBarPanel();
}

void TcontFrame::SetMax(double x) {
    fMax = x;
    pnlValorMax->setText(LimitText(x));
    iLedBar->SetMaximum(x);
    ShowBarPanel();
}

void TcontFrame::SetVisualGraph(bool Value) {
    FVisualGraph = Value;
    if (Value) {
        iADValorAtual->SetPrecision(0);
        iADValorAtual->show();
        btnGrafico->show();
    } else {
        iADValorAtual->hide();
        btnGrafico->hide();
    }
    // Switching either way brings back the caption and resets the figure's precision to 0; the
    // value panel stays hidden until SetFormato next sees a new format.
    ShowValuePanel(false);
    btnZoom->hide();
    ShowBarPanel();
    ShowCaption();
}

void TcontFrame::ShowValuePanel(bool on) {
    pnlValorAtual->setVisible(on);
    lblCaption->setVisible(!on);
}

void TcontFrame::ShowBarPanel() {
    pnlVG->setVisible(HasLimits() && !fTextLayout);
}

// The caption is looked up in the shared table in the tile's language, so SetLanguage only has to
// call this again.
void TcontFrame::ShowCaption() {
    lblCaption->setText(Texts().Text(QStringLiteral("IDS_4"), fLanguage));
}

// NUL characters are removed, as for text values.
void TcontFrame::SetTitulo(const QString& titulo) {
    pnlTitulo->setText(QString(titulo).remove(QChar(u'\0')));
}

void TcontFrame::SetLanguage(int language) {
    fLanguage = NormalizedLanguage(language);
    ShowCaption();
}

void TcontFrame::SetChartMarked(bool on) {
    fChartMarked = on;
    // The marked image is one fixed picture; the unmarked one follows the active style.
    fChartImage = on ? QStringLiteral("Chart_24_vm")
                     : ThemedPngName(QStringLiteral("Chart_24_"), ActiveStyleIsGlossy());
    SetButtonImage(btnGrafico, fChartImage);
}

// Visibility is judged relative to the tile, so the answer holds while the tile or its screen is
// hidden.
QString TcontFrame::ShownText() const {
    if (!pnlValorAtual->isVisibleTo(this))
        return lblCaption->text();
    if (iADValorAtual->isVisibleTo(this))
        return iADValorAtual->text();
    return lblValorAtual->text();
}

QColor TcontFrame::FigureColour() const {
    return iADValorAtual->FigureColour();
}

bool TcontFrame::BarShown() const {
    return pnlVG->isVisibleTo(this);
}

double TcontFrame::BarPosition() const {
    return iLedBar->Position();
}

QColor TcontFrame::BarColour() const {
    return iLedBar->SectionColour();
}

QString TcontFrame::MinLabel() const {
    return pnlValorMin->text();
}

QString TcontFrame::MaxLabel() const {
    return pnlValorMax->text();
}
