/*
 * Keeps unread bytes in a vector from head_ on. Pop and Drop only advance head_. Push erases the
 * consumed front once it reaches half the storage or once growing would pass the capacity.
 */
#include "link/ReceiveQueue.h"

#include <algorithm>
#include <cstring>

std::size_t ReceiveQueue::Push(const std::uint8_t* bytes, std::size_t n) {
    n = std::min(n, FreeSpace());
    if (n == 0)
        return 0;
    // Reclaim the consumed front before growing, so the storage stays near the capacity.
    if (head_ > 0 && (head_ >= data_.size() / 2 || data_.size() + n > capacity_)) {
        data_.erase(data_.begin(), data_.begin() + static_cast<std::ptrdiff_t>(head_));
        head_ = 0;
    }
    data_.insert(data_.end(), bytes, bytes + n);
    return n;
}

std::size_t ReceiveQueue::Pop(std::uint8_t* dst, std::size_t n) {
    n = std::min(n, Size());
    if (n > 0)
        std::memcpy(dst, Data(), n);
    Drop(n);
    return n;
}

void ReceiveQueue::Drop(std::size_t n) {
    head_ += std::min(n, Size());
    // A queue that has been read to the end resets its storage, so the next Push starts again at
    // offset 0.
    if (head_ == data_.size())
        Clear();
}

void ReceiveQueue::Clear() {
    data_.clear();
    head_ = 0;
}
