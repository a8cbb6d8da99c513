#pragma once

// After a transfer that ended early (cancelled, stalled, refused by the disk) the scanner goes on
// sending the rest of its file. Until the line has been quiet the recorder keeps the port and
// discards what arrives, so that no later request takes those bytes for its answer. The wait runs
// on the main thread's timers: windows stay usable, and the recorder's buttons say that the
// scanner is still finishing.

class TSerial;

// Holds the scanner and discards what arrives on serial until nothing came for quietMs, the port
// closed, or limitMs passed. A settle under way is restarted with the new bounds.
void SettleLine(TSerial& serial, long long limitMs, int quietMs);

// True while a settle holds the port.
bool LineSettling();

// Ends a settle at once and lets go of the port.
void StopLineSettle();
