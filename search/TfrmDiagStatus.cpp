#include "search/TfrmDiagStatus.h"

#include "data/TextTable.h"
#include "search/SearchRules.h"
#include "ui/MiddleElidedLabel.h"
#include "ui/VisualStyles.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The button texts are fixed here, not taken from the text table.
constexpr const char* kCancelar = "Cancelar";
constexpr const char* kCancelando = "Cancelando ....";

// Picture 1 draws a green tick and any other value draws the arrow. Both are 16 by 16, the size of
// the line images.
QPixmap LinePixmap(int picture) {
    QPixmap p(16, 16);
    p.fill(Qt::transparent);
    QPainter painter(&p);
    painter.setRenderHint(QPainter::Antialiasing);
    if (picture == 1) {
        painter.setPen(QPen(QColor(0, 160, 0), 3));
        painter.drawPolyline(QPolygonF({QPointF(2, 9), QPointF(6, 13), QPointF(14, 3)}));
    } else {
        // The arrow is drawn white on a dark disc, so it shows in every style.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(0, 64, 128));
        painter.drawEllipse(0, 0, 16, 16);
        painter.setBrush(Qt::white);
        painter.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(13, 8), QPointF(5, 13)}));
    }
    return p;
}

QFont LightFont(int pixels) {
    QFont f(QStringLiteral("Segoe UI Light"));
    f.setPixelSize(pixels);
    return f;
}

} // namespace

// The flags give a tool window kept on top, with a title bar and no system buttons. Since reject
// does nothing, the user has no way to close it.
TfrmDiagStatus::TfrmDiagStatus(const TextTable& texts, QWidget* parent)
    : QDialog(parent,
              Qt::Tool | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      FTexts(texts) {
    setObjectName(QStringLiteral("frmDiagStatus"));
    setModal(false);
    setFixedSize(651, 334);
    setFont(LightFont(17));
    auto* root = new QVBoxLayout(this);
    // The catalogue's system name, elided inside the window's fixed width.
    Sistemalbl = new MiddleElidedLabel(this);
    Sistemalbl->setObjectName(QStringLiteral("Sistemalbl"));
    Sistemalbl->setAlignment(Qt::AlignCenter);
    Sistemalbl->setFont(LightFont(21));
    Sistemalbl->setTextFormat(Qt::PlainText);
    root->addWidget(Sistemalbl);

    auto* body = new QHBoxLayout;
    auto* lines = new QGridLayout;
    lines->setVerticalSpacing(5);
    lines->setColumnMinimumWidth(0, 100);
    for (int i = 0; i < kProgressLines; ++i) {
        auto* img = new QLabel(this);
        img->setFixedSize(16, 16);
        auto* text = new QLabel(this);
        text->setObjectName(QStringLiteral("ProgressLine%1").arg(i));
        lines->addWidget(img, i, 0, Qt::AlignRight);
        lines->addWidget(text, i, 1);
        FImages.push_back(img);
        FLines.push_back(text);
        // FPictures records which picture each line shows, because a label's pixmap cannot tell;
        // -1 means none.
        FPictures.push_back(-1);
    }
    body->addLayout(lines, 1);
    AI = new QProgressBar(this);
    AI->setObjectName(QStringLiteral("AI"));
    // A range of 0 to 0 makes the bar a busy indicator with no value.
    AI->setRange(0, 0);
    AI->setTextVisible(false);
    AI->setFixedSize(140, 16);
    body->addWidget(AI, 0, Qt::AlignVCenter);
    root->addLayout(body, 1);

    btnCancela = new QPushButton(this);
    btnCancela->setObjectName(QStringLiteral("btnCancela"));
    btnCancela->setFocusPolicy(Qt::NoFocus);
    btnCancela->setMinimumHeight(40);
    root->addWidget(btnCancela, 0, Qt::AlignHCenter);
    connect(btnCancela, &QPushButton::clicked, this, &TfrmDiagStatus::btnCancelaClick);
    // Runs last, because sStart writes to btnCancela and the line labels, which must exist by
    // then.
    Retranslate();
    sStart();
}

void TfrmDiagStatus::Retranslate() {
    setWindowTitle(FTexts.GetTextOrDefault(QStringLiteral("Caption")));
    for (int i = 0; i < FLines.size(); ++i)
        FLines[i]->setText(FTexts.GetTextOrDefault(QStringLiteral("Passo%1").arg(i)));
}

void TfrmDiagStatus::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    Retranslate();
    const QString listText =
        QStringLiteral("color: %1;").arg(ActiveStyleListTextColour().name(QColor::HexRgb));
    for (QLabel* line : FLines)
        line->setStyleSheet(listText);
    sStart();
    // The bar's border and chunk are white under a glossy style and black otherwise.
    FIndicator = ActiveStyleIsGlossy() ? QColor(Qt::white) : QColor(Qt::black);
    AI->setStyleSheet(
        QStringLiteral("QProgressBar { border: 1px solid %1; background: transparent; }"
                       "QProgressBar::chunk { background: %1; }")
            .arg(FIndicator.name()));
}

// Escape does not close it: only the search does.
void TfrmDiagStatus::reject() {}

void TfrmDiagStatus::SetLine(int line, int picture, bool bold) {
    if (line < 0 || line >= FLines.size())
        return;
    FPictures[line] = picture;
    if (picture < 0)
        FImages[line]->clear();
    else
        FImages[line]->setPixmap(LinePixmap(picture));
    QFont f = FLines[line]->font();
    f.setBold(bold);
    FLines[line]->setFont(f);
}

void TfrmDiagStatus::sStart() {
    Tag = 0;
    btnCancela->setText(QString::fromUtf8(kCancelar));
    ProgressLabelIndex = 0;
    for (int i = 0; i < FLines.size(); ++i)
        SetLine(i, i == 0 ? 0 : -1, i == 0);
}

void TfrmDiagStatus::sStepIp() {
    const int next = NextProgressLine(ProgressLabelIndex);
    if (next == ProgressLabelIndex)
        return;
    SetLine(ProgressLabelIndex, 1, false);
    ProgressLabelIndex = next;
    SetLine(ProgressLabelIndex, 0, true);
}

void TfrmDiagStatus::btnCancelaClick() {
    Tag = 1;
    btnCancela->setText(QString::fromUtf8(kCancelando));
    // Emitted on every click, even when Tag is already 1.
    Q_EMIT CancelRequested();
}

int TfrmDiagStatus::LinePicture(int line) const {
    return line >= 0 && line < FPictures.size() ? FPictures[line] : -1;
}

bool TfrmDiagStatus::LineBold(int line) const {
    return line >= 0 && line < FLines.size() && FLines[line]->font().bold();
}
