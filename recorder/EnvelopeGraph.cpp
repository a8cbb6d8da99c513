#include "recorder/EnvelopeGraph.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

namespace {

// Column numbers are kept within this bound, so that a key far outside the view still gets one.
constexpr double kFarColumn = 1e15;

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
              double firstValue, double lastValue, long count) {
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
        const double column = std::floor((key - fLower) / fKeysPerPixel);
        return static_cast<long>(std::clamp(column, -kFarColumn, kFarColumn));
    }

    // The key where the column begins.
    double Edge(long column) const { return fLower + static_cast<double>(column) * fKeysPerPixel; }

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
    long fCount = 0;
    double fFirstKey = 0, fLastKey = 0, fMin = 0, fMax = 0, fFirstValue = 0, fLastValue = 0;
};

// The first index in (from, last) whose key is at or after edge, last when there is none.
// The search gallops out from guess, then halves.
long FirstKeyAtOrAfter(QCPGraphDataContainer::const_iterator data, long from, long last,
                       double edge, long guess) {
    const auto before = [edge](const QCPGraphData& d) { return d.key < edge; };
    // The answer lies in (below, above].
    long below = 0;
    long above = std::clamp(guess, from + 1, last);
    if (above < last && before(*(data + above))) {
        for (long step = 1; above < last && before(*(data + above)); step *= 2) {
            below = above;
            above = std::min(last, above + step);
        }
    } else {
        below = above - 1;
        for (long step = 1; below > from && !before(*(data + below)); step *= 2) {
            above = below;
            below = std::max(from, below - step);
        }
    }
    return std::partition_point(data + below + 1, data + above, before) - data;
}

} // namespace

EnvelopeGraph::EnvelopeGraph(QCPAxis* keyAxis, QCPAxis* valueAxis) : QCPGraph(keyAxis, valueAxis) {}

void EnvelopeGraph::InvalidateEnvelope() {
    fLevels.clear();
}

QVector<QCPGraphData> EnvelopeGraph::SampledLine() const {
    QVector<QCPGraphData> line;
    const QCPRange range = keyAxis()->range();
    getOptimizedLineData(&line, mDataContainer->findBegin(range.lower),
                         mDataContainer->findEnd(range.upper));
    return line;
}

void EnvelopeGraph::UpdatePyramid() const {
    const long n = mDataContainer->size();
    if (!fLevels.empty() && static_cast<long>(fLevels.front().size()) * kFanOut > n)
        fLevels.clear(); // points were removed
    const auto data = mDataContainer->constBegin();
    std::size_t level = 0;
    for (long size = kFanOut; n / size > 0; size *= kFanOut, ++level) {
        if (fLevels.size() == level)
            fLevels.emplace_back();
        std::vector<Extent>& blocks = fLevels[level];
        const long complete = n / size;
        if (blocks.empty())
            blocks.reserve(static_cast<std::size_t>(complete));
        for (long b = static_cast<long>(blocks.size()); b < complete; ++b) {
            Extent e{std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()};
            bool gap = false;
            const long first = b * kFanOut;
            for (long k = first; k < first + kFanOut; ++k) {
                const Extent part = level == 0 ? Extent{(data + k)->value, (data + k)->value}
                                               : fLevels[level - 1][static_cast<std::size_t>(k)];
                gap = gap || std::isnan(part.min);
                e.min = std::min(e.min, part.min);
                e.max = std::max(e.max, part.max);
            }
            if (gap)
                e = {qQNaN(), qQNaN()};
            blocks.push_back(e);
        }
    }
}

EnvelopeGraph::Extent EnvelopeGraph::RangeExtent(long first, long last) const {
    const auto data = mDataContainer->constBegin();
    Extent e{std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    // Tier 0 is the points themselves, tier t the blocks of fLevels[t - 1]. At each tier the
    // units that do not fill a whole block of the next tier are taken at both ends; the rest
    // is taken one tier up.
    const auto unit = [&](std::size_t tier, long index) {
        if (tier == 0)
            return Extent{(data + index)->value, (data + index)->value};
        return fLevels[tier - 1][static_cast<std::size_t>(index)];
    };
    const auto take = [&](const Extent& part) {
        e.min = std::min(e.min, part.min);
        e.max = std::max(e.max, part.max);
        return !std::isnan(part.min);
    };
    constexpr long kMask = kFanOut - 1;
    static_assert((kFanOut & kMask) == 0, "the fan-out is a power of two");
    constexpr int kShift = std::countr_zero(static_cast<unsigned long>(kFanOut));
    long lo = first;
    long hi = last;
    for (std::size_t tier = 0; lo < hi; ++tier) {
        const bool top = tier == fLevels.size();
        for (; lo < hi && (top || (lo & kMask) != 0); ++lo)
            if (!take(unit(tier, lo)))
                return {qQNaN(), qQNaN()};
        for (; lo < hi && (hi & kMask) != 0;)
            if (!take(unit(tier, --hi)))
                return {qQNaN(), qQNaN()};
        lo >>= kShift;
        hi >>= kShift;
    }
    return e;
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
    UpdatePyramid();
    lineData->clear();
    lineData->reserve(static_cast<qsizetype>(pixels) * 4 + 8);

    const QCPRange range = keys->range();
    ColumnSampler sampler(lineData, range.lower, range.size() / pixels);
    const auto data = mDataContainer->constBegin();
    long i = begin - data;
    const long last = end - data;
    long previousCount = 1;
    while (i < last) {
        // The column's points are [i, next). Their end is searched for on the keys, against the
        // column's right edge, from where the previous column's count puts it (recordings are
        // mostly evenly paced), and settled with Column() itself, so that a point on the edge
        // falls where it falls when taken alone.
        const long column = sampler.Column((data + i)->key);
        long next = FirstKeyAtOrAfter(data, i, last, sampler.Edge(column + 1), i + previousCount);
        while (next > i + 1 && sampler.Column((data + next - 1)->key) > column)
            --next;
        while (next < last && sampler.Column((data + next)->key) <= column)
            ++next;
        previousCount = next - i;

        const Extent e = RangeExtent(i, next);
        if (std::isnan(e.min)) {
            for (long k = i; k < next; ++k)
                sampler.Point((data + k)->key, (data + k)->value);
        } else {
            sampler.Span(column, (data + i)->key, (data + next - 1)->key, e.min, e.max,
                         (data + i)->value, (data + next - 1)->value, next - i);
        }
        i = next;
    }
    sampler.Flush();
}
