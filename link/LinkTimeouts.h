#pragma once

// Time-outs of the serial channel, in milliseconds. Tests shorten them; the program keeps the
// defaults.
struct LinkTimeouts {
    // Raw reads (ReadEx): longest gap between two bytes, and the whole read's limit of
    // constant + multiplier per requested byte.
    int ReadIntervalTimeout = 500;
    int ReadTotalTimeoutMultiplier = 100;
    int ReadTotalTimeoutConstant = 100;
    // Writes: constant + multiplier per byte.
    int WriteTotalTimeoutMultiplier = 150;
    int WriteTotalTimeoutConstant = 1500;
    // Each frame read inside WaitFrame.
    int WaitFrameReadTimeout = 500;
};
