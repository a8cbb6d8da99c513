#pragma once

// The bounds of every request to the update and notice servers; tests shorten them.

#include <QtGlobal>

struct FetchBounds {
    int connectMs = 5000;    // from the start of the connection until the request is sent
    int inactivityMs = 5000; // without a byte received
    int totalMs = 15000;     // the whole request
    qint64 capBytes = 64 * 1024;
    // Fewer than windowMinBytes received in any windowMs ends the request; 0: no such bound.
    int windowMs = 0;
    qint64 windowMinBytes = 0;
};

struct NetTimeouts {
    FetchBounds check{1000, 5000, 10000, 1024 * 1024}; // the update information file
    FetchBounds notice{5000, 5000, 15000, 64 * 1024};  // one notice request
    int noticeIntervalMs = 31000;                      // from one notice request's start
    int offerRetryMs = 1000;                           // an offer that has to wait
    int popupShownMs = 5000;                           // a notice on screen
    int downloadConnectMs = 5000;                      // each file of an update
    int downloadInactivityMs = 5000;
    int downloadBaseMs = 60000; // plus the size at the lowest rate
    qint64 downloadMinBytesPerSecond = 16 * 1024;
    // A file that trickles: fewer bytes than this in the last window ends its download.
    int downloadWindowMs = 60000;
    qint64 downloadWindowMinBytes = 960 * 1024;
};
