#pragma once

// A scripted presenter whose data-entry prompts run hook while they are up, as a modal dialog's
// event loop runs timers, device events and posted events.

#include "data/ScriptedDialogPresenter.h"

#include <functional>

namespace testsupport {

class PromptHook : public ScriptedDialogPresenter {
public:
    DataEntryResult EnterData(const DataEntryRequest& request) override {
        if (hook)
            hook();
        return ScriptedDialogPresenter::EnterData(request);
    }
    std::function<void()> hook;
};

} // namespace testsupport
