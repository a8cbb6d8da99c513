#pragma once

// The channel's traffic lines as a test sees them.

#include "link/TrafficSink.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <mutex>
#include <vector>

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
    void Clear() {
        std::lock_guard lk(mutex_);
        lines_.clear();
    }
    // The frames of command cmd (two hex digits) read.
    int FramesRead(const QString& cmd) const {
        int n = 0;
        for (const QString& line : Lines())
            n += line.startsWith(QLatin1String(" < ")) && CommandOf(line) == cmd ? 1 : 0;
        return n;
    }
    // The bounds, in ms, of the waits for an answer that ran out, in order.
    std::vector<int> TimeOuts() const {
        static const QRegularExpression line(QStringLiteral("^  TIMEOUT (\\d+) ms$"));
        std::vector<int> out;
        for (const QString& l : Lines())
            if (const auto m = line.match(l); m.hasMatch())
                out.push_back(m.captured(1).toInt());
        return out;
    }
    // The requests of command cmd (two hex digits) written since the last frame read: on a loaded
    // machine an answer can be read only after a request went out, and then rightly counts as the
    // scanner heard from.
    int WrittenSinceLastRead(const QString& cmd) const {
        int n = 0;
        for (const QString& line : Lines()) {
            if (line.startsWith(QLatin1String(" < ")))
                n = 0;
            else if (line.startsWith(QLatin1String(" > ")) && CommandOf(line) == cmd)
                ++n;
        }
        return n;
    }

private:
    // A frame's line: its length, then its command.
    static QString CommandOf(const QString& line) {
        return line.mid(3).split(QLatin1Char(' ')).value(1);
    }
    void Add(const QString& s) {
        std::lock_guard lk(mutex_);
        lines_.append(s);
    }
    mutable std::mutex mutex_;
    QStringList lines_;
};
