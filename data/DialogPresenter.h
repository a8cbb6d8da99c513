#pragma once

// Every modal question or message goes through one presenter. The real one shows windows;
// tests install a scripted one (ScriptedDialogPresenter.h).

#include <QString>
#include <QStringList>

#include <functional>

class QWidget;

struct MessageRequest {
    QString Caption;
    QString Msg;
    int DlgType = 0;
    QStringList Buttons;
    int DefaultBtn = 0;
    int CancelBtn = 0;
    int Width = 450;
};

// The data-entry dialog's inputs and outputs.
struct DataEntryRequest {
    QString Msg;
    int TamanhoDados = 0;
    int TipoEntradaDados = 0;
};
struct DataEntryResult {
    int Res = 2; // 1 confirmed, 2 cancelled
    QString Dados;
};

// The report remarks dialog's outputs.
struct RemarksResult {
    bool Accepted = false;
    QString Remarks;
};

class DialogPresenter {
public:
    virtual ~DialogPresenter() = default;

    // Modal; the 1-based number of the button pressed, 0 when closed without a button.
    virtual int ShowMessage(const MessageRequest& request) = 0;
    // Non-modal; the caller closes and frees the window it gets.
    virtual QWidget* ShowMessageWindow(const QString& caption, const QString& msg, int dlgType) = 0;
    virtual DataEntryResult EnterData(const DataEntryRequest& request) = 0;
    virtual RemarksResult EnterRemarks() = 0;
};

// Shows real windows. The data-entry and remarks dialogs are built by their screens and
// plugged in here; until then EnterData answers "cancelled" and EnterRemarks "not accepted".
class WidgetDialogPresenter : public DialogPresenter {
public:
    int ShowMessage(const MessageRequest& request) override;
    QWidget* ShowMessageWindow(const QString& caption, const QString& msg, int dlgType) override;
    DataEntryResult EnterData(const DataEntryRequest& request) override;
    RemarksResult EnterRemarks() override;

    std::function<DataEntryResult(const DataEntryRequest&)> dataEntry;
    std::function<RemarksResult()> remarks;
};

// The presenter in use: the one installed last, else the widget presenter.
DialogPresenter& Presenter();
WidgetDialogPresenter& WidgetPresenter();
// nullptr restores the widget presenter. The caller keeps ownership.
void SetPresenter(DialogPresenter* presenter);
