#pragma once

// Every wait of the automatic search, in milliseconds. Tests shorten them; the program keeps the
// defaults.
struct SearchTimeouts {
    int InitDelayMs = 10;         // from the screen shown to the start
    int PortAttemptPauseMs = 100; // between two attempts to open the port
    int ResetMs = 3000;           // each reset's acknowledgement
    int ResetTries = 5;
    int IdentifyMs = 5000;
    int AdapterMs = 5000;         // acknowledgement of the adapter programming
    int ProgrammeAckMs = 5000;    // acknowledgement of the programme request
    int ProgrammeLoadMs = 5000;   // each wait for the programme loaded or refused
    int ProgrammeBoundMs = 30000; // the whole programme load
    int VersionMs = 10000;        // each version read
    int BusyPauseMs = 1000;       // after the scanner said it is busy
    int VersionBoundMs = 30000;   // the version loop while other frames keep arriving
    int ModelMs = 10000;          // each model read
    int ModelTries = 3;           // the model request is sent again after each silent read
    int LinkReadMs = 10000;       // each read while the link request's acknowledgement is awaited
    int LinkAckBoundMs = 10000;
    double ReportSec = 10.0;     // the control unit must report this soon after listening starts
    int ListenBoundMs = 60000;   // the whole listening, in every state
    int FrameHeadMs = 50;        // listening: each turn's wait for a frame to begin
    int FrameTailMs = 3000;      // the rest of a frame once it began
    int SliceMs = 100;           // every other wait is spent in slices of this, checking Cancel
    int LockMs = 3000;           // the channel lock for one frame while listening
    int FailureMessageMs = 3000; // a message that ends the search stays up this long
    int CloseDelayMs = 10;       // the close timer
};
