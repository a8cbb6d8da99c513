#pragma once

// The run's traffic monitor, reachable by every screen's serial-debug button.

class TfrmDebug;
class TSerial;

// The monitor the start-up made (nullptr before and after the run).
TfrmDebug* TrafficMonitor();
void SetTrafficMonitor(TfrmDebug* monitor);

// Shows the one monitor on top and switches the channel's traffic logging on.
void ShowSerialDebug(TSerial& serial);
