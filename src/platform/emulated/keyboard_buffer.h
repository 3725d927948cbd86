// The BIOS type-ahead buffer in the BIOS data area (segment 0040h): key words
// between the offsets that 80h and 82h name (1Eh-3Dh as the BIOS sets them),
// the next to read at the head pointer (1Ah), the next free slot at the tail
// pointer (1Ch). The reader (interrupt 16h) and the writers (the keyboard
// interrupt, the host's keys) go through it alike, so that no word is read or
// written outside the buffer whatever a program wrote into these fields.
#pragma once

#include <cstdint>

#include "base/little_endian.h"
#include "platform/emulated/physical_memory.h"

namespace quorvan::emulated {

inline constexpr uint16_t kBdaBufferStart = 0x80;
inline constexpr uint16_t kBdaBufferEnd = 0x82;

struct KeyboardBuffer {
    uint16_t start = kBdaKeyboardBuffer;       // first slot
    uint16_t end = kBdaKeyboardBuffer + 32;    // past the last slot

    // A slot of the buffer: a whole word inside it, in step with its start.
    bool holds(uint16_t slot) const {
        return slot >= start && uint32_t{slot} + 2 <= end && ((slot - start) & 1) == 0;
    }
    uint16_t next(uint16_t slot) const {
        return static_cast<uint16_t>(uint32_t{slot} + 2 >= end ? start : slot + 2);
    }
};

// The buffer that 80h and 82h name, when they name one: at least two words,
// a whole number of them, clear of the head and tail pointers and of the two
// fields themselves. Otherwise the BIOS's own, 1Eh-3Dh.
inline KeyboardBuffer keyboardBufferOf(const uint8_t* bda) {
    const uint16_t start = loadLe16(bda + kBdaBufferStart);
    const uint16_t end = loadLe16(bda + kBdaBufferEnd);
    auto clearOf = [&](uint16_t first, uint16_t past) { return end <= first || start >= past; };
    if (start < end && end - start >= 4 && ((end - start) & 1) == 0 &&
        clearOf(kBdaKeyboardHead, kBdaKeyboardTail + 2) && clearOf(kBdaBufferStart, kBdaBufferEnd + 2)) {
        return {start, end};
    }
    return {};
}

// The buffer, after a head or tail pointer outside it (a program wrote over
// the BIOS data area) has emptied it instead of reading or writing
// elsewhere.
inline KeyboardBuffer normalisedKeyboardBuffer(uint8_t* bda) {
    const KeyboardBuffer buffer = keyboardBufferOf(bda);
    if (!buffer.holds(loadLe16(bda + kBdaKeyboardHead)) || !buffer.holds(loadLe16(bda + kBdaKeyboardTail))) {
        storeLe16(bda + kBdaKeyboardHead, buffer.start);
        storeLe16(bda + kBdaKeyboardTail, buffer.start);
    }
    return buffer;
}

}  // namespace quorvan::emulated
