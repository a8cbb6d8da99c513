#pragma once

// A pseudo-terminal for channel tests: the test holds the master side and plays the scanner;
// the channel opens the slave path.

#include "link/TBufferCom.h"

#include <QString>
#include <cstdint>
#include <initializer_list>
#include <vector>

class PtyPair {
public:
    PtyPair();
    ~PtyPair();
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0; }
    const QString& slavePath() const { return slavePath_; }
    int master() const { return master_; }

    void Send(const TBufferCom& bytes);
    // Reads from the master until n bytes came or timeoutMs passed.
    TBufferCom Receive(std::size_t n, int timeoutMs);
    void CloseMaster();

private:
    int master_ = -1;
    QString slavePath_;
};

// A frame with a correct checksum.
TBufferCom MakeFrame(std::uint8_t cmd, const TBufferCom& payload = {});
TBufferCom Concat(std::initializer_list<TBufferCom> parts);
