#pragma once

// A recently used system's tile: title, system name, the adapter's picture and the diagnosis
// button.

#include "shell/entry/RecentSystems.h"

#include <QFrame>

class QLabel;
class QPushButton;

class TfrmAdaptador2 : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 421;
    static constexpr int kHeight = 437;

    // number: the tile's position on the screen, from 0.
    TfrmAdaptador2(const RecentSystemEntry& uso, int number, const QPixmap& picture,
                   QWidget* parent = nullptr);

    // The stored use: codes, adapter, diagnosis model, programming string, picture and title.
    const RecentSystemEntry& Uso() const { return FUso; }
    // The tile's number, from 0 (the Tag of btnDiag).
    int Tag() const { return FTag; }

    QWidget* Panel1 = nullptr;
    QLabel* titulo = nullptr;
    QLabel* nomesistema = nullptr;
    QLabel* img = nullptr;
    QPushButton* btnDiag = nullptr;

Q_SIGNALS:
    // The button or the picture was pressed.
    void diagClick2(int tag, const RecentSystemEntry& uso);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void btnDiagClick();

    const RecentSystemEntry FUso;
    const int FTag;
};
