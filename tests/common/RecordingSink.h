#pragma once

// The channel's traffic lines as a test sees them.

#include "link/TrafficSink.h"

#include <QString>
#include <QStringList>

#include <mutex>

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
