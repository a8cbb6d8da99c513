/*
 * Drains a serial line after a transfer ends early, using one process-wide Settle record and a 20
 * ms timer created once under the application object. SettleLine fills the record, takes a scanner
 * hold and starts the timer. Each Tick reads and discards what arrived, and ends the settle
 * through StopLineSettle, which stops the timer and releases the hold. LineSettling only tests
 * whether serial is set.
 */
#include "recorder/io/LineSettle.h"

#include "link/ScannerHold.h"
#include "link/TBufferCom.h"
#include "link/TSerial.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>

#include <memory>

namespace {

// How often the line is looked at.
constexpr int kTickMs = 20;

// serial doubles as the "settle under way" flag. since bounds the whole wait, while quiet is
// restarted on every arrival.
struct Settle {
    TSerial* serial = nullptr;
    std::unique_ptr<ScopedScannerHold> hold;
    QElapsedTimer since;
    QElapsedTimer quiet;
    long long limitMs = 0;
    int quietMs = 0;
    QPointer<QTimer> timer;
    TBufferCom discard = TBufferCom(4096);
};

Settle& State() {
    static Settle s;
    return s;
}

void Tick() {
    Settle& s = State();
    if (s.serial == nullptr)
        return;
    // A closed port or an elapsed limit ends the settle even while bytes still arrive.
    if (!s.serial->Connected() || s.since.elapsed() >= s.limitMs) {
        StopLineSettle();
        return;
    }
    // Bytes read restart the quiet clock: with quietMs 200, about ten empty 20 ms ticks in a row
    // end the settle.
    if (s.serial->ReadArrived(s.discard, 0) > 0) {
        s.quiet.restart();
        return;
    }
    if (s.quiet.elapsed() >= s.quietMs)
        StopLineSettle();
}

} // namespace

void SettleLine(TSerial& serial, long long limitMs, int quietMs) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || !serial.Connected())
        return;
    Settle& s = State();
    // The QPointer turns null if the timer was destroyed, in which case a new one is made and
    // connected.
    if (!s.timer) {
        s.timer = new QTimer(app);
        s.timer->setInterval(kTickMs);
        QObject::connect(s.timer, &QTimer::timeout, app, &Tick);
    }
    s.serial = &serial;
    // A restarted settle keeps the hold it already has rather than taking a second one.
    if (!s.hold)
        s.hold = std::make_unique<ScopedScannerHold>();
    s.limitMs = limitMs;
    s.quietMs = quietMs;
    s.since.start();
    s.quiet.start();
    s.timer->start();
}

bool LineSettling() {
    return State().serial != nullptr;
}

void StopLineSettle() {
    Settle& s = State();
    if (s.timer)
        s.timer->stop();
    s.serial = nullptr;
    // The last release may arm the port search, which may look at the state: it is cleared first.
    const std::unique_ptr<ScopedScannerHold> hold = std::move(s.hold);
}
