// 16-bit arithmetic helpers.
//
// Many values of the library are computed in 16 bits on purpose (advance sums,
// cursor offsets, string widths, distances). These helpers make that visible
// and keep C++ free of signed overflow: the arithmetic is done in a wider type
// and the result is wrapped explicitly.
#pragma once

#include <cstdint>

namespace quorvan {

// Wraps any integer to a signed 16-bit value (two's complement).
constexpr int16_t wrap16(int64_t value) {
    return static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint64_t>(value) & 0xFFFFu));
}

// Reads a signed 16-bit value as the unsigned number with the same bits.
constexpr uint16_t asUnsigned16(int16_t value) { return static_cast<uint16_t>(value); }

// Sign-extends an 8-bit value to 16 bits.
constexpr int16_t signExtend8(int8_t value) { return static_cast<int16_t>(value); }

// 16-bit sum and difference with wrap-around.
constexpr int16_t add16(int16_t a, int16_t b) { return wrap16(int32_t{a} + int32_t{b}); }
constexpr int16_t sub16(int16_t a, int16_t b) { return wrap16(int32_t{a} - int32_t{b}); }

}  // namespace quorvan
