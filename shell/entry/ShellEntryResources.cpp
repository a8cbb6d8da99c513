#include "shell/entry/ShellEntryResources.h"

#include "data/ResourceHelpers.h"

#include <QtGlobal>

#include <mutex>

// Outside any namespace: the macro declares the resource's init function where it stands.
static void InitOnce() {
    Q_INIT_RESOURCE(shell_entry);
}

void InitShellEntryResources() {
    InitMotrix3Resources();
    static std::once_flag once;
    std::call_once(once, InitOnce);
}
