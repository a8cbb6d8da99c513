#pragma once

// The scanner link and the frame codec of the run, made by the main window and kept until the
// program ends.

class TFrame;
class TSerial;

extern TFrame* Frame;
extern TSerial* Serial;
