#pragma once

// A request of the test's own on the simulator's line, once the program has let go of it (its
// port closed): by the time the simulator has it, whatever the program wrote before is in the
// transcript, so a count taken then is whole.

#include "link/TFrame.h"
#include "link/TSerial.h"
#include "session/SessionSteps.h"
#include "sim/ScannerSimulator.h"
#include "tests/common/SpinUntil.h"

#include <QString>

#include <cstdint>

namespace testsupport {

inline int FramesIn(const sim::ScannerSimulator& scanner, int cmd) {
    int n = 0;
    for (const auto& e : scanner.transcript().Entries())
        n += e.direction == sim::TranscriptEntry::Direction::In &&
             e.kind == sim::TranscriptEntry::Kind::Frame && e.Command() == cmd;
    return n;
}

// Writes cmd on the line and waits until the simulator has it; false when it did not get through.
inline bool MarkLine(sim::ScannerSimulator& scanner, std::uint8_t cmd) {
    TSerial line;
    TFrame codec;
    const int before = FramesIn(scanner, cmd);
    const bool through = line.Open(QString::fromStdString(scanner.SlavePath())) &&
                         WriteRequest(line, codec, cmd) &&
                         SpinUntil([&] { return FramesIn(scanner, cmd) > before; });
    line.Close();
    return through;
}

} // namespace testsupport
