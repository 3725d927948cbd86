// The parts of a 32-bit register that 16-bit code names: the low word (AX of
// EAX) and its two bytes (AL and AH). The setters give the register with one
// part replaced and the rest kept; they take and give it by value, because
// registers also live in packed blocks (RealModeCallRegs) whose fields need
// not be aligned, and no reference may bind to those.
#pragma once

#include <cstdint>

namespace quorvan {

constexpr uint16_t low16(uint32_t r) { return static_cast<uint16_t>(r); }
constexpr uint8_t low8(uint32_t r) { return static_cast<uint8_t>(r); }
constexpr uint8_t high8(uint32_t r) { return static_cast<uint8_t>(r >> 8); }

constexpr uint32_t withLow16(uint32_t r, uint16_t v) { return (r & 0xFFFF0000u) | v; }
constexpr uint32_t withLow8(uint32_t r, uint8_t v) { return (r & 0xFFFFFF00u) | v; }
constexpr uint32_t withHigh8(uint32_t r, uint8_t v) { return (r & 0xFFFF00FFu) | (uint32_t{v} << 8); }

}  // namespace quorvan
