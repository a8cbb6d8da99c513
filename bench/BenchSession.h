#pragma once

// What the screen benchmarks share: the run's globals over the demo catalogue, and a wait that
// turns the event loop.

#include "data/ScriptedDialogPresenter.h"
#include "data/TDM.h"
#include "data/TDiagFLX.h"
#include "data/TextTable.h"

#include <QTemporaryDir>

#include <functional>

// The run's globals over the demo catalogue and a throw-away usage log and settings.
struct BenchGlobals {
    QTemporaryDir dir;
    TLang lang;
    TDM catalogue;
    TDM usage;
    TDiagFLX settings;
    ScriptedDialogPresenter presenter;

    BenchGlobals();
    ~BenchGlobals();
};

// Turns the event loop until done() holds; false when ms passed first.
bool SpinUntil(const std::function<bool()>& done, int ms);
