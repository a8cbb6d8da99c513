#pragma once

// The program's start: single copy, splash, the windows in order, the message loop.

// Runs the program; the process's exit code.
int RunMotrix3(int argc, char** argv);
