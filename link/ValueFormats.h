#pragma once

// The value formats of streamed parameters: which are numbers (reals with their decimals in the low
// nibble, integers), which are texts, and the status code.

#include <cstdint>

namespace valuefmt {

inline constexpr std::uint8_t kText = 0x6F;
inline constexpr std::uint8_t kStatus = 0x8F;

constexpr bool IsReal(std::uint8_t f) {
    return f >= 0x11 && f <= 0x55;
}
constexpr bool IsInteger(std::uint8_t f) {
    return f >= 0x81 && f <= 0x89;
}
constexpr bool IsNumber(std::uint8_t f) {
    return IsReal(f) || IsInteger(f);
}
constexpr bool IsText(std::uint8_t f) {
    return f == 0x60 || f == kText || f == 0x8E || f == 0x91 || f == 0x93;
}

} // namespace valuefmt
