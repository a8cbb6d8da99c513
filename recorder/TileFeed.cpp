/*
 * Gathers recorded points per series in the QVector form a tile stores them in, and hands a
 * recorded series to its tile. A reader fills a TileSeriesSink through Reserve and Add. Take then
 * moves one series' vector out, so FeedTile can pass it to AddPoints, and a tile without points
 * takes it over without a copy.
 */
#include "recorder/TileFeed.h"

#include <utility>

// Grows the list on demand, so an index not seen before gets an empty vector: asking for series 3
// on an empty sink makes four vectors.
QVector<QCPGraphData>& TileSeriesSink::At(std::size_t series) {
    if (fPoints.size() <= series)
        fPoints.resize(series + 1);
    return fPoints[series];
}

void TileSeriesSink::Reserve(std::size_t series, std::size_t count) {
    At(series).reserve(static_cast<qsizetype>(count));
}

void TileSeriesSink::Add(std::size_t series, std::uint64_t Cronometro, double value) {
    At(series).append(QCPGraphData(static_cast<double>(Cronometro), value));
}

QVector<QCPGraphData> TileSeriesSink::Take(std::size_t series) {
    // std::exchange leaves an empty vector behind, so a second Take of the same series returns
    // nothing; an index past the list also returns an empty vector.
    return series < fPoints.size() ? std::exchange(fPoints[series], {}) : QVector<QCPGraphData>();
}

namespace {

void TakePrecision(TgraficoFrame& tile, const RecordedSeries& series) {
    // Only the first formatted series sets the precision, because the tile's isFormated flag stays
    // true afterwards.
    if (series.isFormated && !tile.isFormated()) {
        tile.SetFormato(series.formato);
        tile.SetisFormated(true);
    }
}

} // namespace

bool FeedTile(TgraficoFrame& tile, const RecordedSeries& series) {
    TakePrecision(tile, series);
    return tile.AddValues(series.x, series.y);
}

bool FeedTile(TgraficoFrame& tile, const RecordedSeries& series, QVector<QCPGraphData> points) {
    TakePrecision(tile, series);
    return tile.AddPoints(std::move(points));
}
