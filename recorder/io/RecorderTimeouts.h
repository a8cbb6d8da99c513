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

    // The overall bound of a transfer of size bytes.
    long long TransferLimitMs(long long size) const {
        return TransferBaseMs +
               size * 1000 / (TransferBytesPerSecond > 0 ? TransferBytesPerSecond : 1);
    }
};
