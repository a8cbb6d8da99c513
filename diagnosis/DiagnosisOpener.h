#pragma once

// Opens the diagnosis screen full screen and application-modal for one vehicle, system and
// adapter, and returns when the session is over.

#include "diagnosis/TfrmDiag.h"

class QWidget;

// The serial-number range of the serial-debug button, from the program's read-only
// configuration file "motrix3.ini" in the data folder (keys ServiceRange/Low and
// ServiceRange/High); unset when either bound is missing or not a number.
ServiceRange ReadServiceRange();

void OpenDiagnosis(QWidget* parent, const TDiagInputs& inputs);
