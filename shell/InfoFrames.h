#pragma once

// The information page's lists: TinfoFalhasFrame (faults, with the hexadecimal code search) and
// TinfoFrame (parameters, adjustments, actuator tests).

#include <QColor>
#include <QFrame>

class QLabel;
class QLineEdit;
class QListWidget;
class QToolButton;

class TinfoFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 487;

    TinfoFrame(const QString& titulo, const QColor& lineColour, QWidget* parent = nullptr);
    void SetRows(const QStringList& rows);

    QLabel* lbl = nullptr;
    QListWidget* lv = nullptr;
};

class TinfoFalhasFrame : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 487;

    explicit TinfoFalhasFrame(QWidget* parent = nullptr);
    void SetRows(const QStringList& rows);

    int codigo_grupo_falhas = 0;
    int codigo_falhas_genericas = 0;

    QLabel* Label2 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* edtCodHexa = nullptr;
    QToolButton* btnSearch = nullptr;
    QListWidget* lv = nullptr;

Q_SIGNALS:
    // The fault search (WM_APP+505): the search image with a text that is not blank, or Enter.
    void Pesquisa();

private:
    void Traduz();
};

// The fault list's rows: an empty row, the total, an empty row, then the titles.
QStringList FalhasListRows(const QString& totalCaption, int total, const QStringList& titulos);
