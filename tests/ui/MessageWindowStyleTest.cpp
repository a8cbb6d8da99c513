// The message window without buttons wears the dialogs' background under every style, so that
// its text, in the style's text colour, stays readable (white on a light window under Glossy).

#include "data/MessageDlg.h"
#include "ui/VisualStyles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>

#include <memory>

namespace {

QRgb Corner(QWidget& window) {
    window.resize(300, 128);
    window.show();
    QApplication::processEvents();
    return window.grab().toImage().pixel(4, 124);
}

TEST(MessageWindow, HasTheDialogsBackgroundUnderEveryStyle) {
    for (const QString& style : StyleNames()) {
        ASSERT_TRUE(SetActiveStyle(style));
        QDialog dialog;
        TMessageForm form(QStringLiteral("Atenção"), QStringLiteral("Ligue a ignição"),
                          mtInformation);
        EXPECT_EQ(Corner(form), Corner(dialog)) << style.toStdString();
    }
    qApp->setStyleSheet(QString());
}

} // namespace
