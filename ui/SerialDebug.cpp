/*
 * Keeps one process-wide monitor pointer, set by SetTrafficMonitor and read by TrafficMonitor.
 * ShowSerialDebug raises the monitor if one is set.
 */
#include "ui/SerialDebug.h"

#include "link/TSerial.h"
#include "link/monitor/TfrmDebug.h"

namespace {
TfrmDebug* monitor = nullptr;
}

TfrmDebug* TrafficMonitor() {
    return monitor;
}

void SetTrafficMonitor(TfrmDebug* m) {
    monitor = m;
}

void ShowSerialDebug(TSerial& serial) {
    if (monitor != nullptr) {
        monitor->setWindowFlag(Qt::WindowStaysOnTopHint, true);
        monitor->show();
        monitor->raise();
        monitor->activateWindow();
    }
    // Logging is switched on even when no monitor is set.
    serial.SetDebug(true);
}
