#pragma once

// The serial channel's receive queue: bytes in arrival order, bounded in size. Not thread-safe;
// the channel guards it.

#include <cstddef>
#include <cstdint>
#include <vector>

class ReceiveQueue {
public:
    static constexpr std::size_t kDefaultCapacity = 4 * 1024 * 1024;

    explicit ReceiveQueue(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    std::size_t Size() const { return data_.size() - head_; }
    std::size_t FreeSpace() const { return capacity_ - Size(); }
    bool Empty() const { return Size() == 0; }
    std::uint8_t At(std::size_t i) const { return data_[head_ + i]; }
    const std::uint8_t* Data() const { return data_.data() + head_; }

    // Appends as many of the n bytes as fit; returns how many.
    std::size_t Push(const std::uint8_t* bytes, std::size_t n);
    // Moves up to n bytes to dst; returns how many.
    std::size_t Pop(std::uint8_t* dst, std::size_t n);
    void Drop(std::size_t n);
    void Clear();

private:
    std::vector<std::uint8_t> data_;
    std::size_t head_ = 0;
    std::size_t capacity_;
};
