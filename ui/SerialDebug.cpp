#include "ui/SerialDebug.h"

#include "link/TSerial.h"
#include "link/monitor/TfrmDebug.h"
#include "ui/ShellGlobals.h"

namespace {
TfrmDebug* monitor = nullptr;
}

TfrmDebug* TrafficMonitor() {
    return monitor;
}

void SetTrafficMonitor(TfrmDebug* m) {
    monitor = m;
}

void ShowSerialDebug() {
    if (monitor == nullptr)
        return;
    monitor->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    monitor->show();
    monitor->raise();
    monitor->activateWindow();
    if (Serial != nullptr)
        Serial->SetDebug(true);
}
