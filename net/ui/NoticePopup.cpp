/*
 * Builds the notice window: a grey caption with the notice's number and count beside a close
 * button, over the rich text. Popup sizes it to that text, puts it in the lower right corner of
 * the primary screen's available area, fades it in and closes it after FShownMs. Closing deletes
 * the widget, so each instance is shown once. Clicked links leave only through the LinkClicked
 * signal.
 */
#include "net/ui/NoticePopup.h"

#include <QFont>
#include <QGuiApplication>
#include <QLabel>
#include <QPropertyAnimation>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

NoticePopup::NoticePopup(const QString& richText, int number, int count, int shownMs,
                         QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                          Qt::WindowDoesNotAcceptFocus),
      FShownMs(shownMs) {
    setObjectName(QStringLiteral("NoticePopup"));
    // Together with Qt::WindowDoesNotAcceptFocus, this keeps the popup from taking the focus from
    // the window the user is typing in.
    setAttribute(Qt::WA_ShowWithoutActivating);
    // Both the timer and the close button end in close(), which then deletes the popup. The
    // animation and timer are tied to it and go with it.
    setAttribute(Qt::WA_DeleteOnClose);
    setAttribute(Qt::WA_StyledBackground);
    setFocusPolicy(Qt::NoFocus);
    setStyleSheet(QStringLiteral("#NoticePopup { background: white; border: 1px solid grey; }"
                                 "QLabel { color: black; background: transparent; }"));
    QFont font(QStringLiteral("Segoe UI Light"));
    font.setPixelSize(16);
    setFont(font);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 12);
    layout->setSpacing(6);
    lblCaption = new QLabel(QStringLiteral("Motrix3 %1 / %2").arg(number).arg(count), this);
    lblCaption->setTextFormat(Qt::PlainText);
    // A dark grey: the border's grey as text on white would read at 3.9:1.
    lblCaption->setStyleSheet(QStringLiteral("color: #595959;"));
    lblText = new QLabel(this);
    lblText->setTextFormat(Qt::RichText);
    lblText->setText(richText);
    lblText->setWordWrap(true);
    // Links are not opened here; linkActivated is connected to LinkClicked below.
    lblText->setOpenExternalLinks(false);
    lblText->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    lblText->setFocusPolicy(Qt::NoFocus);
    // The notice stays until its display time runs out or the user closes it here.
    btnClose = new QToolButton(this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    btnClose->setText(QStringLiteral("\u00D7"));
    btnClose->setAutoRaise(true);
    btnClose->setFocusPolicy(Qt::NoFocus);
    btnClose->setCursor(Qt::PointingHandCursor);
    btnClose->setStyleSheet(QStringLiteral("color: #595959; font-size: 18px;"));
    connect(btnClose, &QToolButton::clicked, this, &QWidget::close);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(lblCaption, 1);
    top->addWidget(btnClose, 0, Qt::AlignTop);
    layout->addLayout(top);
    layout->addWidget(lblText, 1);
    connect(lblText, &QLabel::linkActivated, this, &NoticePopup::LinkClicked);
    setMinimumSize(300, 100);
}

void NoticePopup::Popup() {
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 800, 600);
    // Grows with the text: wider first, then taller.
    lblText->setMaximumWidth(qMax(300, area.width() / 3) - 24);
    adjustSize();
    // adjustSize can come out below the 300 × 100 minimum for short text, so that minimum is
    // enforced again here.
    resize(qMax(width(), 300), qMax(height(), 100));
    // right() is x + width − 1, hence the + 1. In an area 1920 wide starting at 0, a 400-wide
    // popup lands at x = 1520 and its right edge meets the area's edge.
    move(area.right() - width() + 1, area.bottom() - height() + 1);
    // The opacity is set before show() so the window never appears fully opaque before the fade
    // begins.
    setWindowOpacity(200.0 / 255.0);
    show();
    auto* fade = new QPropertyAnimation(this, "windowOpacity", this);
    fade->setStartValue(200.0 / 255.0);
    fade->setEndValue(1.0);
    fade->setDuration(400);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
    // The display time counts from show(), so it includes the 400 ms fade.
    QTimer::singleShot(FShownMs, this, &QWidget::close);
}
