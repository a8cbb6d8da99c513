#pragma once

#include <cstdint>
#include <vector>

// One frame's bytes: a growable array, as the codec and the serial channel pass it around.
using TBufferCom = std::vector<std::uint8_t>;
