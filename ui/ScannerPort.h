#pragma once

// The port a scanner session opens: the scanner's USB port found by the port search, else the
// Bluetooth port of the settings; empty when there is neither.

#include <QString>

class TSerial;

QString ScannerPortToOpen(TSerial& serial);
