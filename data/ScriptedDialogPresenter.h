#pragma once

// A presenter for tests: records every request and answers from queues set in advance.

#include "data/DialogPresenter.h"

#include <QWidget>

#include <deque>
#include <memory>
#include <vector>

class ScriptedDialogPresenter : public DialogPresenter {
public:
    // Installs itself for its lifetime.
    ScriptedDialogPresenter();
    ~ScriptedDialogPresenter() override;

    int ShowMessage(const MessageRequest& request) override;
    QWidget* ShowMessageWindow(const QString& caption, const QString& msg, int dlgType) override;
    DataEntryResult EnterData(const DataEntryRequest& request) override;
    RemarksResult EnterRemarks() override;

    // Answers, taken in order; when a queue is empty: button 0, cancelled, not accepted.
    std::deque<int> buttons;
    std::deque<DataEntryResult> dataEntries;
    std::deque<RemarksResult> remarks;

    struct Window {
        QString caption, msg;
        int dlgType = 0;
    };
    std::vector<MessageRequest> messages;
    std::vector<Window> windows;
    std::vector<DataEntryRequest> dataRequests;
    int remarksRequests = 0;

private:
    DialogPresenter* FPrevious = nullptr;
};
