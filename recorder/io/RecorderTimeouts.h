#pragma once

// Time-outs of the recorder's exchanges with the scanner, in milliseconds. Tests shorten them;
// the program keeps the defaults.
struct RecorderTimeouts {
    // Each answer frame to a request.
    int AnswerMs = 3000;
    // The answer after the configuration's raw bytes.
    int DataAnswerMs = 1000;
    // A file transfer that brings no byte for this long has stalled.
    int StallMs = 10000;
    // A whole file transfer may take this long, plus the time of its bytes at half the line rate.
    int TransferBaseMs = 30000;
    int TransferBytesPerSecond = 2880;
    // Pause after each chunk of the configuration file.
    int ConfigChunkPauseMs = 100;
    // After a transfer that ended early: how long the line must be quiet before the port is let
    // go, and the rate the rest of the file comes at (57600 baud, ten bits a byte).
    int QuietMs = 500;
    int LineBytesPerSecond = 5760;

    // The overall bound of a transfer of size bytes.
    long long TransferLimitMs(long long size) const {
        return TransferBaseMs +
               size * 1000 / (TransferBytesPerSecond > 0 ? TransferBytesPerSecond : 1);
    }
    // The longest the line is waited on after a transfer that ended early with unsent bytes of
    // the file still to come (negative: unknown, the size never arrived): their time at the line
    // rate, plus a pause as long as a transfer may make without stalling, plus the quiet time.
    long long SettleLimitMs(long long unsent) const {
        if (unsent < 0)
            return QuietMs + static_cast<long long>(TransferBaseMs);
        return QuietMs + StallMs +
               unsent * 1000 / (LineBytesPerSecond > 0 ? LineBytesPerSecond : 1);
    }
};
