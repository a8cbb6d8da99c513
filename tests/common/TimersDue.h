#pragma once

// Runs the event loop until a timer of the test, started now, has fired. Qt fires due timers in
// the order of their deadlines, so by then every timer the program had started with an earlier
// deadline has fired too, however late the machine runs them. A check that something did not
// happen then speaks of those timers, not of the time that passed.

#include "tests/common/SpinUntil.h"

#include <QTimer>

namespace testsupport {

inline bool RunTimersDueWithin(int ms) {
    QTimer marker;
    marker.setSingleShot(true);
    marker.setTimerType(Qt::PreciseTimer);
    bool fired = false;
    QObject::connect(&marker, &QTimer::timeout, [&fired] { fired = true; });
    marker.start(ms);
    return SpinUntil([&fired] { return fired; }, ms + 60000);
}

} // namespace testsupport
