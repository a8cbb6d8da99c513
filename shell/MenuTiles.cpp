/*
 * Builds the catalogue's two tile kinds, each a fixed-size frame holding one flat button that
 * fills most of it. Setup stores the message, tag and generation and shows the caption; a tap
 * emits Clicked with a WindowMessage of those values, 0 and the caption. TMenuItemS1 keeps the
 * caption in a field because its button text is altered for mnemonics; TMenuItemS2 reads it back
 * from its label.
 */
#include "shell/MenuTiles.h"

#include "data/ui_text/PlainToolTip.h"
#include "ui/ShellPictures.h"
#include "ui/WrappedElidedLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

TMenuItemS1::TMenuItemS1(QWidget* parent) : QFrame(parent) {
    setFixedSize(kSize);
    Btn = new QToolButton(this);
    // 3 pixels in from each edge of the 260 by 120 frame.
    Btn->setGeometry(3, 3, 254, 114);
    Btn->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    Btn->setAutoRaise(true);
    Btn->setFocusPolicy(Qt::NoFocus);
    Btn->setCursor(Qt::PointingHandCursor);
    QFont font(QStringLiteral("Segoe UI Light"));
    font.setPixelSize(21);
    Btn->setFont(font);
    connect(Btn, &QToolButton::clicked, this, &TMenuItemS1::BtnClick);
}

void TMenuItemS1::BtnClick() {
    Q_EMIT Clicked(WindowMessage{Msg, 0, Tag, Caption(), FGeneration});
}

void TMenuItemS1::Setup(int msg, int tag, const QString& caption, const QString& pictureName,
                        quint64 generation) {
    Msg = msg;
    Tag = tag;
    FGeneration = generation;
    FCaptionText = caption;
    // A tool button reads '&' as a mnemonic marker.
    Btn->setText(QString(caption).replace(QLatin1Char('&'), QStringLiteral("&&")));
    Btn->setToolTip(PlainToolTip(caption));
    // An empty picture name leaves any earlier icon in place.
    if (!pictureName.isEmpty()) {
        const QPixmap picture = ShellPng(pictureName);
        Btn->setIcon(QIcon(picture));
        Btn->setIconSize(picture.size());
    }
}

QString TMenuItemS1::Caption() const {
    return FCaptionText;
}

TMenuItemS2::TMenuItemS2(QWidget* parent) : QFrame(parent) {
    setFixedSize(kSize);
    btn = new QPushButton(this);
    // 5 pixels in from each edge: 290 by 70 in the 300 by 80 frame.
    btn->setGeometry(5, 5, kSize.width() - 10, kSize.height() - 10);
    btn->setFlat(true);
    btn->setFocusPolicy(Qt::NoFocus);
    btn->setCursor(Qt::PointingHandCursor);
    // The caption wraps: names with a year range often need two lines; longer ones are elided.
    auto* layout = new QHBoxLayout(btn);
    layout->setContentsMargins(10, 2, 10, 2);
    FCaption = new WrappedElidedLabel(btn);
    FCaption->setTextFormat(Qt::PlainText);
    FCaption->setAlignment(Qt::AlignCenter);
    // Mouse events pass through the label, so a tap on the caption still reaches the button.
    FCaption->setAttribute(Qt::WA_TransparentForMouseEvents);
    FCaption->setStyleSheet(QStringLiteral("background: transparent; border: none;"));
    QFont font(QStringLiteral("Segoe UI Light"));
    font.setPixelSize(19);
    FCaption->setFont(font);
    layout->addWidget(FCaption);
    connect(btn, &QPushButton::clicked, this, &TMenuItemS2::btnClick);
}

void TMenuItemS2::btnClick() {
    Q_EMIT Clicked(WindowMessage{Msg, 0, Tag, Caption(), FGeneration});
}

void TMenuItemS2::Setup(int msg, int tag, const QString& caption, quint64 generation) {
    Msg = msg;
    Tag = tag;
    FGeneration = generation;
    // Caption returns this text, so the tap's message carries the caption as set here.
    FCaption->setText(caption);
    btn->setToolTip(PlainToolTip(caption));
}

QString TMenuItemS2::Caption() const {
    return FCaption->text();
}
