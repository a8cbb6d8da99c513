#pragma once

// A QCPGraph that stays fast with millions of points in view. QCustomPlot's adaptive sampling
// looks at every visible point on each repaint; this graph keeps the minimum and maximum of each
// block of kBlockSize points and, when far more points than pixels are in view, draws each pixel
// column from whole blocks, looking at single points only where a block spans more than one
// column. The line drawn is the same min/max envelope per column.

#include "recorder/QCustomPlotInclude.h"

#include <vector>

class EnvelopeGraph : public QCPGraph {
    Q_OBJECT
public:
    static constexpr int kBlockSize = 64;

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
    struct Block {
        double firstKey, lastKey;
        double min, max;
        double firstValue, lastValue;
        bool gap; // holds a value that is not a number
    };
    void UpdateBlocks() const;

    mutable std::vector<Block> fBlocks;
};
