#pragma once

#include "recorder/RecordingReader.h"
#include "recorder/TgraficoFrame.h"

#include <vector>

// Keeps each series' points as a tile keeps them, so that they reach their tile without a copy.
class TileSeriesSink : public SeriesSink {
public:
    void Reserve(std::size_t series, std::size_t count) override;
    void Add(std::size_t series, std::uint64_t Cronometro, double value) override;
    // The points of one series, handed over (none are kept).
    QVector<QCPGraphData> Take(std::size_t series);

private:
    QVector<QCPGraphData>& At(std::size_t series);

    std::vector<QVector<QCPGraphData>> fPoints;
};

// Adds a recorded series to its tile and, when the tile has none yet, the display precision from
// the series' format byte. False when the tile refused a point (its times lay before the tile's
// last point); the points before it stay. The points are the series' own (x and y), or those a
// TileSeriesSink took for it.
bool FeedTile(TgraficoFrame& tile, const RecordedSeries& series);
bool FeedTile(TgraficoFrame& tile, const RecordedSeries& series, QVector<QCPGraphData> points);
