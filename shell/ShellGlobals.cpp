/*
 * Defines the shared Frame and Serial pointers, both null until assigned.
 */
#include "shell/ShellGlobals.h"

TFrame* Frame = nullptr;
TSerial* Serial = nullptr;
