#pragma once

// A server notice at the lower right of the screen: frameless, on top, never taking the focus,
// fading in, gone after its display time or when the user closes it. Links are handed to
// LinkClicked, never opened here.

#include <QWidget>

class QLabel;
class QToolButton;

class NoticePopup : public QWidget {
    Q_OBJECT
public:
    // richText: already sanitised. number / count: the caption "Motrix3 %d / %d".
    NoticePopup(const QString& richText, int number, int count, int shownMs,
                QWidget* parent = nullptr);

    // Shows it at the lower right of the available area of the screen, fading in.
    void Popup();

    QLabel* lblCaption = nullptr;
    QLabel* lblText = nullptr;
    QToolButton* btnClose = nullptr;

Q_SIGNALS:
    void LinkClicked(const QString& href);

private:
    const int FShownMs;
};
