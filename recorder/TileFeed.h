#pragma once

#include "recorder/RecordingReader.h"
#include "recorder/TgraficoFrame.h"

// Adds a recorded series to its tile and, when the tile has none yet, the display precision from
// the series' format byte. False when the tile refused a point (its times lay before the tile's
// last point); the points before it stay.
bool FeedTile(TgraficoFrame& tile, const RecordedSeries& series);
