#include "shell/PageWidgets.h"

#include <QFont>
#include <QLabel>
#include <QScroller>

QFont LightFont(int pixelSize) {
    QFont font(QStringLiteral("Segoe UI Light"));
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* MakePageTitle(QWidget* parent, int pixelSize) {
    auto* title = new QLabel(parent);
    title->setObjectName(QStringLiteral("PageTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(LightFont(pixelSize));
    title->setAttribute(Qt::WA_StyledBackground);
    return title;
}

void EnableTouchScrolling(QWidget* viewport) {
    QScroller::grabGesture(viewport, QScroller::TouchGesture);
}
