#pragma once

// The program's message dialog and message window.

#include "data/DialogPresenter.h"

#include <QDialog>
#include <QString>
#include <QStringList>

class QWidget;

enum MsgDlgType : int {
    mtWarning = 0,
    mtError = 1,
    mtInformation = 2,
    mtConfirmation = 3,
    mtRefresh = 4,
    mtWarning2 = 5,
};

// Modal dialog through the presenter: the 1-based number of the button pressed, or 0 when the
// dialog is closed without a button. Width is accepted for callers' sake; the layout decides.
int MessageDlgEx(const QString& Caption, const QString& Msg, int DlgType,
                 const QStringList& Buttons, int DefaultBtn, int CancelBtn, int Width = 450);

// Non-modal window through the presenter; the caller closes and frees it.
QWidget* ShowMessageForm(const QString& Caption, const QString& Msg, int DlgType);

// The resource name of a dialog type's icon ("mtWarning" ...), empty for unknown types.
QString DialogIconName(int dlgType);

// The dialog itself (what the widget presenter shows). Enter presses the default button and
// Escape the cancel button; a dialog with a single button takes it for whichever is not named.
class TMessageDlg : public QDialog {
    Q_OBJECT
public:
    TMessageDlg(const MessageRequest& request, QWidget* parent = nullptr);
    // 1-based button number, or 0 when closed without a button.
    int Answer() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int FCancelBtn = 0;
};

// The message window itself.
class TMessageForm : public QWidget {
    Q_OBJECT
public:
    TMessageForm(const QString& caption, const QString& msg, int dlgType,
                 QWidget* parent = nullptr);
};
