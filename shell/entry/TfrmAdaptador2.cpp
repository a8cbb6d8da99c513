/*
 * Builds one fixed-size recently used tile: a head with the two parts of the split title, the
 * adapter picture scaled to fit, and a diagnose button. The button and a left click released on
 * the picture both go through btnDiagClick. That emits diagClick2 with the tile's number and the
 * stored use it was built from.
 */
#include "shell/entry/TfrmAdaptador2.h"

#include "shell/entry/RecentTitle.h"
#include "ui/WrappedElidedLabel.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kHeadHeight = 113;
constexpr QSize kPictureSize(415, 253);

} // namespace

TfrmAdaptador2::TfrmAdaptador2(const RecentSystemEntry& uso, int number, const QPixmap& picture,
                               QWidget* parent)
    : QFrame(parent), FUso(uso), FTag(number) {
    // The name joins the model, system and adapter ids with a leading "c" and no separator. For
    // example, model 12, system 3 and adapter 4 give "c1234".
    setObjectName(
        QStringLiteral("c%1%2%3").arg(uso.id_modelo).arg(uso.id_sistema).arg(uso.cAdaptador));
    setFixedSize(kWidth, kHeight);
    setFrameShape(QFrame::StyledPanel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 3);
    layout->setSpacing(0);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(kHeadHeight);
    auto* head = new QVBoxLayout(Panel1);
    head->setContentsMargins(10, 10, 10, 4);
    head->setSpacing(2);
    const RecentTitle split = SplitRecentTitle(uso.titulo);
    // The path and the system's name come from the catalogue: wrapped inside the head, elided
    // where they overflow it.
    titulo = new WrappedElidedLabel(split.titulo, Panel1);
    titulo->setObjectName(QStringLiteral("titulo"));
    nomesistema = new WrappedElidedLabel(split.nomesistema, Panel1);
    nomesistema->setObjectName(QStringLiteral("nomesistema"));
    for (QLabel* label : {titulo, nomesistema}) {
        // Plain text keeps catalogue names from being read as rich text.
        label->setTextFormat(Qt::PlainText);
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
    }
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(17);
    titulo->setFont(font);
    // titulo has already taken its own copy of the font, so switching to bold here affects only
    // nomesistema and the button.
    font.setBold(true);
    font.setPixelSize(18);
    nomesistema->setFont(font);
    head->addWidget(titulo, 1);
    head->addWidget(nomesistema, 0, Qt::AlignBottom);
    layout->addWidget(Panel1);

    img = new QLabel(this);
    img->setObjectName(QStringLiteral("img"));
    img->setFixedSize(kPictureSize);
    img->setAlignment(Qt::AlignCenter);
    // The picture is scaled once to fit inside 415 by 253 without distortion. The label centres
    // whatever room is left.
    img->setPixmap(picture.scaled(kPictureSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    img->setCursor(Qt::PointingHandCursor);
    // The filter makes the picture act as a second diagnose button.
    img->installEventFilter(this);
    layout->addWidget(img, 0, Qt::AlignHCenter);

    layout->addStretch(1);
    btnDiag = new QPushButton(QStringLiteral("Executar diagnóstico"), this);
    btnDiag->setObjectName(QStringLiteral("btnDiag"));
    btnDiag->setMinimumHeight(56);
    // The button keeps the 18 px size but drops the bold.
    font.setBold(false);
    btnDiag->setFont(font);
    btnDiag->setProperty("Tag", number);
    layout->addWidget(btnDiag);
    connect(btnDiag, &QPushButton::clicked, this, &TfrmAdaptador2::btnDiagClick);
}

void TfrmAdaptador2::btnDiagClick() {
    Q_EMIT diagClick2(FTag, FUso);
}

bool TfrmAdaptador2::eventFilter(QObject* watched, QEvent* event) {
    // Acting on release, and only inside the picture, lets a press be cancelled by dragging off
    // the picture, as with a button.
    if (watched == img && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton &&
            img->rect().contains(mouse->position().toPoint())) {
            btnDiagClick();
            // The release is consumed so it is not handled again further along.
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}
