#include "recorder/TileFeed.h"

bool FeedTile(TgraficoFrame& tile, const RecordedSeries& series) {
    if (series.isFormated && !tile.isFormated()) {
        tile.SetFormato(series.formato);
        tile.SetisFormated(true);
    }
    return tile.AddValues(series.x, series.y);
}
