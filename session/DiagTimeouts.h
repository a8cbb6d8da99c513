#pragma once

// Every wait of a diagnosis session, in milliseconds. Tests shorten them; the program keeps the
// defaults.
struct DiagTimeouts {
    int InitDelayMs = 100;        // from the screen shown to the start
    int PortAttemptPauseMs = 100; // between two attempts to open the port
    int ResetMs = 3000;           // each reset's acknowledgement
    int ResetTries = 5;
    int IdentifyMs = 5000;
    int AdapterMs = 5000;
    int ProgrammeAckMs = 5000;    // acknowledgement of the programme request
    int ProgrammeLoadMs = 5000;   // each wait for the programme loaded or refused
    int ProgrammeBoundMs = 30000; // the whole programme load
    int VersionMs = 10000;        // each version read
    int BusyPauseMs = 1000;       // after the scanner said it is busy
    int VersionBoundMs = 30000;   // the version loop while other frames keep arriving
    int ModelMs = 10000;          // each model read
    int ModelTries = 3;
    int InfoMs = 3000;      // the frame read after the year and each question
    int LinkReadMs = 10000; // each read while the link request's acknowledgement is awaited
    int LinkAckBoundMs = 30000;
    int LinkAnswerBoundMs = 30000; // from the link's acknowledgement to its answer
    int FaultAnswerBoundMs = 15000;
    int FailureMessageMs = 3000; // a failed start's message stays up this long
    int CloseDelayMs = 500;      // the close timer
    int ProtocolResetMs = 3000;  // reset after the link was lost or refused
    int BackResetMs = 5000;      // reset when the user leaves
    int LockMs = 3000;           // the screen's own requests while the reader runs
    int FrameTailMs = 3000;      // the reader: rest of a frame after its first bytes
    int FrameHeadMs = 10;        // the reader: first bytes of a frame once any byte waits
};
