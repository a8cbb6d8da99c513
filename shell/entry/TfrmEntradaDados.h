#pragma once

// The modal prompt for a short code of fixed length (plate, year, an adjustment value), with an
// on-screen keyboard for touch screens.

#include <QDialog>
#include <QList>
#include <QRect>
#include <QString>

#include <optional>

class DataEntryValidator;
class QLineEdit;
class QPushButton;
class QScrollArea;
class TextTable;
class WrappedElidedLabel;

class TfrmEntradaDados : public QDialog {
    Q_OBJECT
public:
    enum : int { mrOk = 1, mrCancel = 2 };

    explicit TfrmEntradaDados(QWidget* owner = nullptr);

    // Set by the caller before showing.
    int TipoEntradaDados = 2;
    int TamanhoDados = 0;
    QString Msg;
    // Read by the caller after showing: Res is mrOk with Dados, or mrCancel.
    QString Dados;
    int Res = mrCancel;
    // The area the dialog is fitted into; unset: the available area of the owner's screen.
    std::optional<QRect> AvailableArea;

    TextTable& Texts() { return *FTexts; }

    // The prompt wraps, breaking words too long for a line; past the room the area leaves, it
    // scrolls inside PromptArea.
    WrappedElidedLabel* Label1 = nullptr;
    QScrollArea* PromptArea = nullptr;
    QLineEdit* edtDados = nullptr;
    QPushButton* btnCancel = nullptr;
    QPushButton* btnOk = nullptr;
    // SpeedButton1 to SpeedButton37, in keyboard order; each carries its key code in "Tag".
    QList<QPushButton*> SpeedButtons;

    void reject() override;

public Q_SLOTS:
    void btnOkClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void FitPrompt();
    void SpeedButton1Click();
    void Retranslate();
    QWidget* BuildKeyboard();

    TextTable* FTexts = nullptr;
    DataEntryValidator* FValidator = nullptr;
    int FHeightBesidePrompt = 0;
};

// "São necessários 7 digitos!": the text of the length message for that length.
QString DataEntryLengthMessage(const TextTable& texts, int tamanhoDados);
