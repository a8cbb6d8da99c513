#pragma once

// Every wait of the live screens, in milliseconds. Tests shorten them; the program keeps the
// defaults.
struct LiveTimeouts {
    int ShowDelayMs = 100;     // from the screen shown to its start
    int CloseDelayMs = 100;    // the close timer
    int RedrawMs = 50;         // the tiles' redraw
    int ExchangeMs = 5000;     // each request's answer
    int StopAckBoundMs = 3000; // the reader ends this long after sending the stop unanswered
    int JoinBoundMs = 5000;    // the screen's wait for its reader to end
    int LockMs = 3000;         // the screen's own writes while the reader runs
    int FrameHeadMs = 10;      // the reader: first bytes of a frame once any byte waits
    int FrameTailMs = 1000;    // the reader: rest of a frame after its first bytes
};
