/*
 * A test presenter that takes the installed presenter's place for its own lifetime. Each request
 * is appended to a public record, and each answer is taken from the front of a matching queue,
 * with a default when that queue is empty.
 */
#include "data/ScriptedDialogPresenter.h"

namespace {

// Example: with buttons {2, 1}, the first call returns 2, the second 1 and every later one the
// fallback.
template <typename T> T Take(std::deque<T>& queue, T fallback) {
    if (queue.empty())
        return fallback;
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}

} // namespace

// The presenter in place is read before this one is installed, so it can be restored.
ScriptedDialogPresenter::ScriptedDialogPresenter() : FPrevious(&Presenter()) {
    SetPresenter(this);
}

ScriptedDialogPresenter::~ScriptedDialogPresenter() {
    // The previous presenter is handed back, or nullptr when it was the widget presenter.
    SetPresenter(FPrevious == &WidgetPresenter() ? nullptr : FPrevious);
}

int ScriptedDialogPresenter::ShowMessage(const MessageRequest& request) {
    messages.push_back(request);
    return Take(buttons, 0);
}

QWidget* ScriptedDialogPresenter::ShowMessageWindow(const QString& caption, const QString& msg,
                                                    int dlgType) {
    windows.push_back({caption, msg, dlgType});
    // Each call returns a new widget, which the caller must free.
    return new QWidget;
}

DataEntryResult ScriptedDialogPresenter::EnterData(const DataEntryRequest& request) {
    dataRequests.push_back(request);
    return Take(dataEntries, DataEntryResult{});
}

RemarksResult ScriptedDialogPresenter::EnterRemarks() {
    ++remarksRequests;
    return Take(remarks, RemarksResult{});
}
