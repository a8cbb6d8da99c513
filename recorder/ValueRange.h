#pragma once

// The lowest and highest of the finite values taken so far.

#include <algorithm>
#include <cmath>

struct ValueRange {
    bool any = false;
    double low = 0;
    double high = 0;

    void Take(double value) {
        if (!std::isfinite(value))
            return;
        low = any ? std::min(low, value) : value;
        high = any ? std::max(high, value) : value;
        any = true;
    }
    void Take(const ValueRange& other) {
        if (other.any) {
            Take(other.low);
            Take(other.high);
        }
    }
};
