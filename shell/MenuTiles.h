#pragma once

// The catalogue's tiles: TMenuItemS1 (makes and the recordings tile, picture above the caption)
// and TMenuItemS2 (model groups, models, systems, the generic tile). A tap sends the tile's
// message with its code and caption to the main window.

#include "ui/WindowMessages.h"

#include <QFrame>

class QLabel;
class QPushButton;
class QToolButton;

class TMenuItemS1 : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize kSize{260, 120};

    explicit TMenuItemS1(QWidget* parent = nullptr);
    void Setup(int msg, int tag, const QString& caption, const QString& pictureName,
               quint64 generation);

    QToolButton* Btn = nullptr;
    int Msg = 0;
    int Tag = 0;
    QString Caption() const;
    // The tap: sends the tile's message.
    void BtnClick();

Q_SIGNALS:
    void Clicked(const WindowMessage& message);

private:
    QString FCaptionText;
    quint64 FGeneration = 0;
};

class TMenuItemS2 : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize kSize{300, 80};

    explicit TMenuItemS2(QWidget* parent = nullptr);
    void Setup(int msg, int tag, const QString& caption, quint64 generation);

    QPushButton* btn = nullptr;
    int Msg = 0;
    int Tag = 0;
    QString Caption() const;
    // The tap: sends the tile's message.
    void btnClick();

Q_SIGNALS:
    void Clicked(const WindowMessage& message);

private:
    QLabel* FCaption = nullptr;
    quint64 FGeneration = 0;
};
