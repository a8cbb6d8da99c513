/*
 * Builds the connector-location tile: a caption, then either a connector picture or, for the code
 * "+", a word-wrapped notice in its place, and one button whose click emits Caracteristicas.
 * SetLocalConect chooses between the picture and the notice. Traduz fills all three texts from the
 * frame's own screen table, now and on each language change.
 */
#include "shell/TfrmLocalizacao.h"

#include "data/TextTable.h"
#include "shell/PageWidgets.h"
#include "shell/ScreenTexts.h"
#include "ui/ShellPictures.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TfrmLocalizacao::TfrmLocalizacao(QWidget* parent) : QFrame(parent) {
    auto* layout = StartPictureTile(this, kSize, Panel1, img);
    lblDepende = new QLabel(this);
    lblDepende->setObjectName(QStringLiteral("lblDepende"));
    lblDepende->setWordWrap(true);
    lblDepende->setAlignment(Qt::AlignCenter);
    QFont font(QStringLiteral("Segoe UI"));
    font.setPixelSize(19);
    lblDepende->setFont(font);
    lblDepende->hide();
    btnDiag = new QPushButton(this);
    btnDiag->setObjectName(QStringLiteral("btnDiag"));
    btnDiag->setFixedHeight(56);
    btnDiag->setFont(LightFont(21));
    btnDiag->setCursor(Qt::PointingHandCursor);

    layout->addWidget(Panel1);
    layout->addWidget(img, 1);
    layout->addWidget(lblDepende, 1);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->setContentsMargins(10, 0, 10, 0);
    buttonRow->addWidget(btnDiag);
    layout->addLayout(buttonRow);

    connect(btnDiag, &QPushButton::clicked, this, &TfrmLocalizacao::Caracteristicas);
    // Traduz is called before the connection, so the captions are set even if the language never
    // changes.
    Traduz();
    connect(&ScreenTable(kTable), &TextTable::LanguageChanged, this, &TfrmLocalizacao::Traduz);
}

void TfrmLocalizacao::SetLocalConect(const QString& code) {
    const bool depends = code == QLatin1String("+");
    img->setVisible(!depends);
    lblDepende->setVisible(depends);
    // Reset first, so the notice case never reports a picture missing from an earlier code.
    FPictureMissing = false;
    if (!depends) {
        QPixmap picture = ConnectorPicture(code, &FPictureMissing);
        // The picture area is 320 by 340: a 640 by 400 picture scales by 0.5 to 320 by 200.
        const QSize area(kSize.width() - 20, 340);
        if (picture.width() > area.width() || picture.height() > area.height())
            picture = picture.scaled(area, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        img->setPixmap(picture);
    }
}

void TfrmLocalizacao::Traduz() {
    Panel1->setText(ScreenText(kTable, QStringLiteral("Panel1.Caption")));
    lblDepende->setText(ScreenText(kTable, QStringLiteral("lblDepende.Caption")));
    btnDiag->setText(ScreenText(kTable, QStringLiteral("btnDiag.Caption")));
}
