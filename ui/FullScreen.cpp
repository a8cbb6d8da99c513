/*
 * Sizes the dialog to the screen of `over` (else the primary screen), asks for full-screen state,
 * then runs it modally.
 */
#include "ui/FullScreen.h"

#include <QDialog>
#include <QGuiApplication>
#include <QScreen>

int ExecFullScreen(QDialog& screen, const QWidget* over) {
    const QScreen* s = over != nullptr ? over->screen() : QGuiApplication::primaryScreen();
    if (s != nullptr)
        screen.setGeometry(s->geometry());
    screen.setWindowState(Qt::WindowFullScreen);
    return screen.exec();
}
