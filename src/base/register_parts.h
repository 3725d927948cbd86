// The parts of a 32-bit register that 16-bit code names: the low word (AX of
// EAX) and its two bytes (AL and AH). A setter changes its part and keeps the
// rest of the register.
#pragma once

#include <cstdint>

namespace quorvan {

constexpr uint16_t low16(uint32_t r) { return static_cast<uint16_t>(r); }
constexpr uint8_t low8(uint32_t r) { return static_cast<uint8_t>(r); }
constexpr uint8_t high8(uint32_t r) { return static_cast<uint8_t>(r >> 8); }

constexpr void setLow16(uint32_t& r, uint16_t v) { r = (r & 0xFFFF0000u) | v; }
constexpr void setLow8(uint32_t& r, uint8_t v) { r = (r & 0xFFFFFF00u) | v; }
constexpr void setHigh8(uint32_t& r, uint8_t v) { r = (r & 0xFFFF00FFu) | (uint32_t{v} << 8); }

}  // namespace quorvan
