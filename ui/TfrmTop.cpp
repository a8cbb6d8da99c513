/*
 * Builds the fixed-height top bar. A styled panel holds the logo on the left across two rows, the
 * title above the version in a middle column that stretches, and the close button on the right.
 * The constructor only lays out and styles the widgets. Preenche then sets the logo, title,
 * version text and the close picture. CarregaBotoes loads the close picture again for the style in
 * force when it is called. Clicking close runs the handler given to SetCloseHandler, or quits the
 * application when none is set.
 */
#include "ui/TfrmTop.h"

#include "data/ResourceHelpers.h"
#include "data/TextTable.h"
#include "ui/ShellPictures.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

TfrmTop::TfrmTop(QWidget* parent) : QWidget(parent) {
    setFixedHeight(87);
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    TitlePanel = new QWidget(this);
    TitlePanel->setObjectName(QStringLiteral("TitlePanel"));
    // Without this attribute a plain QWidget does not paint a style-sheet background, so rules
    // aimed at the object name TitlePanel would leave the bar unpainted.
    TitlePanel->setAttribute(Qt::WA_StyledBackground);
    outer->addWidget(TitlePanel, 0, 0);

    auto* grid = new QGridLayout(TitlePanel);
    grid->setContentsMargins(6, 0, 14, 0);
    imgLogo = new QLabel(TitlePanel);
    imgLogo->setFixedSize(273, 86);
    imgLogo->setAlignment(Qt::AlignCenter);

    Title = new QLabel(TitlePanel);
    Title->setObjectName(QStringLiteral("Title"));
    Title->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Segoe UI Black"));
    titleFont.setPixelSize(48);
    titleFont.setWeight(QFont::Black);
    Title->setFont(titleFont);

    lblVersion = new QLabel(TitlePanel);
    lblVersion->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
    QFont versionFont(QStringLiteral("Segoe UI Light"));
    versionFont.setPixelSize(16);
    lblVersion->setFont(versionFont);

    btnClose = new QToolButton(TitlePanel);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setFixedSize(60, 60);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->setFocusPolicy(Qt::NoFocus);

    grid->addWidget(imgLogo, 0, 0, 2, 1, Qt::AlignLeft | Qt::AlignVCenter);
    grid->addWidget(Title, 0, 1);
    grid->addWidget(lblVersion, 1, 1);
    grid->addWidget(btnClose, 0, 2, 2, 1, Qt::AlignRight | Qt::AlignTop);
    // Keeps the title centred on the bar: the right column is as wide as the logo's.
    grid->setColumnMinimumWidth(2, 273);
    grid->setColumnStretch(1, 1);

    // FCloseHandler is read at each click, so a handler set or replaced after construction is the
    // one that runs.
    connect(btnClose, &QToolButton::clicked, this, [this] {
        if (FCloseHandler)
            FCloseHandler();
        else
            QApplication::quit();
    });
}

void TfrmTop::SetCloseHandler(std::function<void()> handler) {
    FCloseHandler = std::move(handler);
}

void TfrmTop::Preenche() {
    imgLogo->setPixmap(ShellPng(QStringLiteral("logo_morvenak")));
    Title->setText(QStringLiteral("VLM"));
    lblVersion->setText(LangText(QStringLiteral("IDS_6")) +
                        GetVersionInfoValue(QStringLiteral("FileVersion")));
    CarregaBotoes();
}

void TfrmTop::CarregaBotoes() {
    LoadThemedButton(btnClose, QStringLiteral("btnClose"));
}
