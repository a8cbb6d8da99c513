#pragma once

// A QCPGraph that stays fast with millions of points in view. QCustomPlot's adaptive sampling
// looks at every visible point on each repaint; this graph keeps a pyramid of the minimum and
// maximum of blocks of points (8 points, 64, 512 ...) and, when far more points than pixels are
// in view, finds each pixel column's points by a search on their keys and their extremes from a
// few whole blocks. The line drawn is the same min/max envelope per column.

#include "recorder/QCustomPlotInclude.h"

#include <vector>

class EnvelopeGraph : public QCPGraph {
    Q_OBJECT
public:
    // Points per block of the finest level; each further level joins this many blocks.
    static constexpr long kFanOut = 8;

    EnvelopeGraph(QCPAxis* keyAxis, QCPAxis* valueAxis);

    // To be called whenever points are removed or replaced (appending needs nothing).
    void InvalidateEnvelope();

    // The points the line is drawn through for the current key range.
    QVector<QCPGraphData> SampledLine() const;

protected:
    void getOptimizedLineData(QVector<QCPGraphData>* lineData,
                              const QCPGraphDataContainer::const_iterator& begin,
                              const QCPGraphDataContainer::const_iterator& end) const override;

private:
    // Extremes of a block; both not a number when the block holds a value that is not a number.
    struct Extent {
        double min, max;
    };
    void UpdatePyramid() const;
    // Extremes of the points [first, last); not a number as above.
    Extent RangeExtent(long first, long last) const;

    // fLevels[k] holds the complete blocks of kFanOut^(k+1) points, in order.
    mutable std::vector<std::vector<Extent>> fLevels;
};
