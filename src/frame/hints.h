// One line on standard error for mistakes that the entry points pass over in
// silence (drawing before a frame buffer is mapped, a mode the firmware
// refuses, ...), each at most once per library start, so that a program being
// ported learns why nothing shows without a flood. QUORVAN_HINTS=0 turns them
// off. The entry points behave exactly as without hints.
#pragma once

#include <cstdint>

namespace quorvan::hints {

enum class Hint : uint8_t {
    kNoFrameBuffer,
    kModeRefused,
    kModeInfoOfOtherMode,
    kNoLineLength,
    kCursorCut,
    kCount
};

// Forgets which hints were given and reads QUORVAN_HINTS again (library start).
void reset();

// The line of `hint`, a printf format and its arguments, unless the hint was
// given before or hints are off. Kept out of line: callers reach it only on
// the mistake's branch.
[[gnu::cold, gnu::noinline, gnu::format(printf, 2, 3)]] void give(Hint hint, const char* format, ...);

// The mode that the library last set through SETMODE or SETVESAMODE, for the
// mode-information hint; 0xFFFF before it set one.
void noteModeSet(uint16_t mode);
uint16_t modeSet();

}  // namespace quorvan::hints
