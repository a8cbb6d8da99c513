#pragma once

// The report remarks dialog: the remarks typed just before the fault report is printed. However
// it is closed (its button, the close box, Escape), the report follows with what was typed.

#include "data/DialogPresenter.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QPlainTextEdit;
class QPushButton;

class TfrmObsRelat : public QDialog {
    Q_OBJECT
public:
    explicit TfrmObsRelat(QWidget* owner = nullptr);

    // The captions' language (1 Portuguese, 2 Spanish, 3 English).
    void SetLanguage(int language);
    int Language() const { return FLanguage; }

    QLabel* Label1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void Retranslate();

    int FLanguage = 1;
};

// The dialog of the run, made by InstallRemarksDialog.
extern QPointer<TfrmObsRelat> frmObsRelat;

// Makes the dialog (owned by owner; freed when the application quits when there is no owner) and
// plugs it into the widget presenter. A second call keeps the first dialog.
TfrmObsRelat* InstallRemarksDialog(QWidget* owner);

// Empties the memo, shows the dialog modally and reads the memo: the remarks are returned however
// the dialog was closed, Accepted only for its button.
RemarksResult RunRemarks(TfrmObsRelat& form);
