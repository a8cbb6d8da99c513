#pragma once

// Every wait of the actuator and adjustment screen, in milliseconds. Tests shorten them; the
// program keeps the defaults.
struct ActuatorTimeouts {
    int StartDelayMs = 100;  // from the screen shown to its start
    int CloseDelayMs = 1000; // the close timer
    int ExchangeMs = 3000;   // each answer the start waits for
    int ResetMs = 5000;      // the context reset when the screen closes
    int BackBoundMs = 5000;  // after Back the screen closes at the latest this long after
    int BlinkMs = 100;       // one tick of the signalling message's blinking
    int LockMs = 3000;       // the screen's own writes while the thread runs
    int FrameHeadMs = 100;   // the thread: first bytes of a frame once any byte waits
    int FrameTailMs = 3000;  // the thread: rest of a frame after its first bytes
    int RoundPauseMs = 5;    // the thread's pause at the start of every round
};
