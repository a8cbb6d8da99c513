/*
 * Builds the pieces shared by the page frames. Object names and WA_StyledBackground mark titles
 * and panels for the style sheets.
 */
#include "shell/PageWidgets.h"

#include "ui/WrappedElidedLabel.h"

#include <QFont>
#include <QFrame>
#include <QLabel>
#include <QScroller>
#include <QVBoxLayout>

QFont LightFont(int pixelSize) {
    QFont font(QStringLiteral("Segoe UI Light"));
    font.setPixelSize(pixelSize);
    return font;
}

QLabel* MakePageTitle(QWidget* parent, int pixelSize) {
    // Some titles carry catalogue names: they wrap, and end in an ellipsis where they overflow.
    auto* title = new WrappedElidedLabel(parent);
    title->setObjectName(QStringLiteral("PageTitle"));
    title->setAlignment(Qt::AlignCenter);
    title->setTextFormat(Qt::PlainText);
    title->setWordWrap(true);
    title->setFont(LightFont(pixelSize));
    title->setAttribute(Qt::WA_StyledBackground);
    return title;
}

void EnableTouchScrolling(QWidget* viewport) {
    // Only the touch gesture is grabbed; mouse drags are left as they are.
    QScroller::grabGesture(viewport, QScroller::TouchGesture);
}

void StartPagePanel(QFrame* frame) {
    frame->setObjectName(QStringLiteral("PagePanel"));
    frame->setAttribute(Qt::WA_StyledBackground);
}

QVBoxLayout* StartPictureTile(QFrame* frame, QSize size, QLabel*& title, QLabel*& picture) {
    StartPagePanel(frame);
    frame->setFixedSize(size);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 8);
    layout->setSpacing(6);
    // The title uses 21 px text in a fixed 56 px row, so a long catalogue name wraps and is elided
    // past that height.
    title = MakePageTitle(frame, 21);
    title->setFixedHeight(56);
    // Neither the title nor the picture is added to the returned layout here.
    picture = new QLabel(frame);
    picture->setAlignment(Qt::AlignCenter);
    return layout;
}
