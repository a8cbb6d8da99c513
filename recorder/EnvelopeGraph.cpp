#include "recorder/EnvelopeGraph.h"

#include <cmath>

namespace {

// Gathers the points of one pixel column and emits them as at most two line points.
class ColumnSampler {
public:
    ColumnSampler(QVector<QCPGraphData>* out, double lower, double keysPerPixel)
        : fOut(out), fLower(lower), fKeysPerPixel(keysPerPixel) {}

    void Point(double key, double value) {
        if (std::isnan(value)) {
            Flush();
            fOut->append(QCPGraphData(key, value));
            return;
        }
        Span(Column(key), key, key, value, value, value, value, 1);
    }

    void Span(long column, double firstKey, double lastKey, double min, double max,
              double firstValue, double lastValue, int count) {
        if (fCount > 0 && column != fColumn)
            Flush();
        if (fCount == 0) {
            fColumn = column;
            fFirstKey = firstKey;
            fFirstValue = firstValue;
            fMin = min;
            fMax = max;
        } else {
            fMin = std::min(fMin, min);
            fMax = std::max(fMax, max);
        }
        fLastKey = lastKey;
        fLastValue = lastValue;
        fCount += count;
    }

    long Column(double key) const {
        return static_cast<long>(std::floor((key - fLower) / fKeysPerPixel));
    }

    void Flush() {
        if (fCount == 1) {
            fOut->append(QCPGraphData(fFirstKey, fFirstValue));
        } else if (fCount > 1) {
            // Enter the column at the extreme nearer its first value, leave at the other.
            const bool rising = fFirstValue <= fLastValue;
            fOut->append(QCPGraphData(fFirstKey, rising ? fMin : fMax));
            fOut->append(QCPGraphData(fLastKey, rising ? fMax : fMin));
        }
        fCount = 0;
    }

private:
    QVector<QCPGraphData>* fOut;
    double fLower;
    double fKeysPerPixel;
    long fColumn = 0;
    int fCount = 0;
    double fFirstKey = 0, fLastKey = 0, fMin = 0, fMax = 0, fFirstValue = 0, fLastValue = 0;
};

} // namespace

EnvelopeGraph::EnvelopeGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void EnvelopeGraph::InvalidateEnvelope() {
    fBlocks.clear();
}

QVector<QCPGraphData> EnvelopeGraph::SampledLine() const {
    QVector<QCPGraphData> line;
    const QCPRange range = keyAxis()->range();
    getOptimizedLineData(&line, mDataContainer->findBegin(range.lower),
                         mDataContainer->findEnd(range.upper));
    return line;
}

void EnvelopeGraph::UpdateBlocks() const {
    const int complete = mDataContainer->size() / kBlockSize;
    if (static_cast<std::size_t>(complete) < fBlocks.size())
        fBlocks.clear();
    const auto data = mDataContainer->constBegin();
    for (int b = static_cast<int>(fBlocks.size()); b < complete; ++b) {
        const auto first = data + b * kBlockSize;
        Block block{first->key,   (first + kBlockSize - 1)->key,   first->value, first->value,
                    first->value, (first + kBlockSize - 1)->value, false};
        for (auto it = first; it != first + kBlockSize; ++it) {
            if (std::isnan(it->value)) {
                block.gap = true;
                continue;
            }
            block.min = std::min(block.min, it->value);
            block.max = std::max(block.max, it->value);
        }
        block.gap = block.gap || std::isnan(block.min) || std::isnan(block.max);
        fBlocks.push_back(block);
    }
}

void EnvelopeGraph::getOptimizedLineData(QVector<QCPGraphData>* lineData,
                                         const QCPGraphDataContainer::const_iterator& begin,
                                         const QCPGraphDataContainer::const_iterator& end) const {
    const QCPAxis* keys = keyAxis();
    const double pixels = keys ? keys->axisRect()->width() : 0;
    const long count = end - begin;
    if (!lineData || pixels < 1 || count < 8 * static_cast<long>(pixels) ||
        keys->scaleType() != QCPAxis::stLinear) {
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        return;
    }
    UpdateBlocks();
    lineData->clear();
    lineData->reserve(static_cast<qsizetype>(pixels) * 4 + 8);

    const QCPRange range = keys->range();
    ColumnSampler sampler(lineData, range.lower, range.size() / pixels);
    const auto data = mDataContainer->constBegin();
    long i = begin - data;
    const long last = end - data;
    while (i < last) {
        const auto b = static_cast<std::size_t>(i / kBlockSize);
        if (i % kBlockSize == 0 && i + kBlockSize <= last && b < fBlocks.size()) {
            const Block& block = fBlocks[b];
            const long column = sampler.Column(block.firstKey);
            if (!block.gap && sampler.Column(block.lastKey) == column) {
                sampler.Span(column, block.firstKey, block.lastKey, block.min, block.max,
                             block.firstValue, block.lastValue, kBlockSize);
                i += kBlockSize;
                continue;
            }
        }
        const auto it = data + i;
        sampler.Point(it->key, it->value);
        ++i;
    }
    sampler.Flush();
}
