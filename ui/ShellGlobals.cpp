/*
 * Defines the two run-wide pointers, null until the main window sets them.
 */
#include "ui/ShellGlobals.h"

TFrame* Frame = nullptr;
TSerial* Serial = nullptr;
