/*
 * Keeps the presenter in use as a plain pointer it does not own, and falls back to a single widget
 * presenter created on first use. The widget presenter shows modal or free-standing message
 * windows and hands data entry and remarks to callbacks set by the screens.
 */
#include "data/DialogPresenter.h"

#include "data/MessageDlg.h"

#include <QApplication>

namespace {

DialogPresenter* installed = nullptr;

} // namespace

int WidgetDialogPresenter::ShowMessage(const MessageRequest& request) {
    TMessageDlg dialog(request);
    dialog.exec();
    return dialog.Answer();
}

QWidget* WidgetDialogPresenter::ShowMessageWindow(const QString& caption, const QString& msg,
                                                  int dlgType) {
    // Created without a parent, so the window outlives this call and the caller frees it.
    auto* window = new TMessageForm(caption, msg, dlgType);
    window->show();
    window->raise();
    window->activateWindow();
    return window;
}

DataEntryResult WidgetDialogPresenter::EnterData(const DataEntryRequest& request) {
    // With no dialog plugged in, the default result is Res 2, meaning cancelled.
    return dataEntry ? dataEntry(request) : DataEntryResult{};
}

RemarksResult WidgetDialogPresenter::EnterRemarks() {
    return remarks ? remarks() : RemarksResult{};
}

WidgetDialogPresenter& WidgetPresenter() {
    static WidgetDialogPresenter presenter;
    return presenter;
}

DialogPresenter& Presenter() {
    return installed != nullptr ? *installed : WidgetPresenter();
}

void SetPresenter(DialogPresenter* presenter) {
    installed = presenter;
}
