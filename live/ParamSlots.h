#pragma once

// The parameter slots of the live screens, filled from the front: a slot is taken while its flag
// is not 0.

#include <array>
#include <cstddef>

// Where the next parameter goes: the first free slot, or the last one when all before it are
// taken (a further parameter then overwrites it).
template <class Slot, std::size_t N> int FirstFreeSlot(const std::array<Slot, N>& slots) {
    for (std::size_t i = 0; i + 1 < N; ++i) {
        if (slots[i].flag == 0)
            return static_cast<int>(i);
    }
    return static_cast<int>(N - 1);
}

// The parameters held: the slots before the first free one.
template <class Slot, std::size_t N> int TakenSlotCount(const std::array<Slot, N>& slots) {
    return FirstFreeSlot(slots);
}
