#pragma once

// A system-type tile: the type's badge; pressing it asks for the automatic search.

#include <QFrame>
#include <QString>

class QToolButton;

class TfrmImgSistema : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 300;
    static constexpr int kHeight = 136;

    explicit TfrmImgSistema(QWidget* parent = nullptr);

    // Shows the badge of the system type (its acronym, such as "ID"); the acronym itself when
    // there is no badge for it.
    void SetTipo(const QString& tipo);

    QString tipo;
    QWidget* Panel = nullptr;
    QToolButton* img = nullptr; // its "Tag" property holds the position given by the tile's maker

Q_SIGNALS:
    // WParam of the automatic search: the Tag of img.
    void imgClick(int tag, const QString& tipo);
};
