/*
 * Builds a frameless splash window that stays on top and has a fixed size. It is a white frame
 * with a thin border holding three centred rows: the logo picture, the "VLM" title in a large
 * light face, and "Ver. " followed by the FileVersion value from GetVersionInfoValue. At the end
 * of construction it centres itself on the primary screen.
 */
#include "shell/TfrmSplash.h"

#include "data/ResourceHelpers.h"
#include "ui/ShellPictures.h"

#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QVBoxLayout>

TfrmSplash::TfrmSplash(QWidget* parent)
    : QFrame(parent, Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setFixedSize(484, 238);
    setFrameShape(QFrame::Box);
    setLineWidth(1);
    setStyleSheet(QStringLiteral("TfrmSplash { background: #ffffff; border: 1px solid #7a7a7a; }"
                                 "QLabel { color: #1b1b1b; background: transparent; }"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 10, 10, 14);
    auto* logo = new QLabel(this);
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(ShellPng(QStringLiteral("logo_morvenak")));

    auto* title = new QLabel(QStringLiteral("VLM"), this);
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont(QStringLiteral("Segoe UI Light"));
    titleFont.setPixelSize(43);
    title->setFont(titleFont);

    auto* version = new QLabel(
        QStringLiteral("Ver. ") + GetVersionInfoValue(QStringLiteral("FileVersion")), this);
    version->setAlignment(Qt::AlignCenter);

    layout->addWidget(logo);
    layout->addWidget(title);
    layout->addWidget(version);

    // rect() is already final here because setFixedSize ran first. With no primary screen the
    // window is left where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
}
