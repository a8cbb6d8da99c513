/*
 * Builds one adapter tile with a caption, the adapter picture and two stacked buttons. Setup
 * stores the selection and the name, loads the picture, and then fills the captions from the
 * shared language table through Traduz. Each button's click emits a signal that carries the
 * selection last given to Setup, so Setup must run before a click carries real data.
 */
#include "shell/TfrmAdaptador.h"

#include "data/TextTable.h"
#include "shell/PageWidgets.h"
#include "ui/ShellPictures.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmAdaptador::TfrmAdaptador(QWidget* parent) : QFrame(parent) {
    auto* layout = StartPictureTile(this, kSize, Panel1, img);
    btnDiag = new QPushButton(this);
    btnDiag->setObjectName(QStringLiteral("btnDiag"));
    btnDiag->setFixedHeight(56);
    btnDiag->setFont(LightFont(21));
    btnDiag->setCursor(Qt::PointingHandCursor);
    layout->addWidget(Panel1);
    layout->addWidget(img, 1);
    btnExecutar = new QPushButton(this);
    btnExecutar->setObjectName(QStringLiteral("btnExecutar"));
    btnExecutar->setFixedHeight(56);
    btnExecutar->setFont(LightFont(21));
    btnExecutar->setCursor(Qt::PointingHandCursor);
    // One above the other: side by side, the two captions outgrow the tile's width under the
    // styles with a wide padding.
    auto* buttons = new QVBoxLayout;
    buttons->setContentsMargins(10, 0, 10, 0);
    buttons->setSpacing(6);
    buttons->addWidget(btnDiag);
    buttons->addWidget(btnExecutar);
    layout->addLayout(buttons);
    // btnDiag emits ProgramarVLM and btnExecutar emits Diagnostico; both lambdas read FSelecao
    // when clicked, not when connected.
    connect(btnDiag, &QPushButton::clicked, this, [this] { Q_EMIT ProgramarVLM(FSelecao); });
    connect(btnExecutar, &QPushButton::clicked, this, [this] { Q_EMIT Diagnostico(FSelecao); });
    // Captions follow a language change only when the shared table already exists at construction.
    if (Lang != nullptr)
        connect(&Lang->siLang, &TextTable::LanguageChanged, this, &TfrmAdaptador::Traduz);
}

void TfrmAdaptador::Setup(const TAdaptadorSelecao& selecao, const QString& nome,
                          const QStringList& folders) {
    FSelecao = selecao;
    FNome = nome;
    // Shown at its own size, scaled down in proportion when larger than the picture area.
    QPixmap picture = AdapterPicture(folders, selecao.adaptadorimagem, &FPictureMissing);
    // The area is 430 by 262. An 860 by 262 picture is scaled by the smaller ratio, 0.5, to 430 by
    // 131. A smaller picture is never enlarged.
    const QSize area(kSize.width() - 20, kSize.height() - 200);
    if (picture.width() > area.width() || picture.height() > area.height())
        picture = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    img->setPixmap(picture);
    Traduz();
}

void TfrmAdaptador::Traduz() {
    Panel1->setText(LangText(QStringLiteral("IDS_191")) + QLatin1Char(' ') + FNome);
    btnDiag->setText(LangText(QStringLiteral("IDS_197")));
    btnExecutar->setText(LangText(QStringLiteral("DIAG_EXECUTAR")));
}
