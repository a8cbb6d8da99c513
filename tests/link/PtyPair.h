#pragma once

// A pseudo-terminal for channel tests: the test holds the master side and plays the scanner;
// the channel opens the slave path.

#include "link/TBufferCom.h"
#include "link/TrafficSink.h"

#include <QString>
#include <QStringList>
#include <cstdint>
#include <mutex>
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

// Collects the channel's traffic lines, tagged "  ", " < " or " > ".
class RecordingSink : public TrafficSink {
public:
    void AddLine(const QString& s) override { Add(QStringLiteral("  ") + s); }
    void AddInLine(const QString& s) override { Add(QStringLiteral(" < ") + s); }
    void AddOutLine(const QString& s) override { Add(QStringLiteral(" > ") + s); }
    QStringList Lines() const {
        std::lock_guard lk(mutex_);
        return lines_;
    }
    int Count(const QString& line) const { return static_cast<int>(Lines().count(line)); }
    bool AnyStartsWith(const QString& prefix) const {
        for (const QString& l : Lines())
            if (l.startsWith(prefix))
                return true;
        return false;
    }

private:
    void Add(const QString& s) {
        std::lock_guard lk(mutex_);
        lines_.append(s);
    }
    mutable std::mutex mutex_;
    QStringList lines_;
};
