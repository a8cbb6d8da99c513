#pragma once

// The system page's connector-location frame, with the button to the information page.

#include <QFrame>

class QLabel;
class QPushButton;

class TfrmLocalizacao : public QFrame {
    Q_OBJECT
public:
    static constexpr QSize kSize{340, 462};

    explicit TfrmLocalizacao(QWidget* parent = nullptr);
    // code: the catalogue's location code, "-" already replaced by "_" and trimmed. "+" shows
    // the notice that the location depends on the body instead of a picture.
    void SetLocalConect(const QString& code);
    bool PictureMissing() const { return FPictureMissing; }

    QLabel* Panel1 = nullptr;
    QLabel* img = nullptr;
    QLabel* lblDepende = nullptr;
    QPushButton* btnDiag = nullptr;

Q_SIGNALS:
    // "Caracteristicas e Falhas": the information page (WM_APP+530).
    void Caracteristicas();

private:
    // The frame's text table (ScreenText).
    static inline const QString kTable = QStringLiteral("TfrmLocalizacao");

    void Traduz();
    bool FPictureMissing = false;
};
