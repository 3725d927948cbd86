// Recolouring in place through a 256-byte table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvan::palette {

// bytes[i] := table[bytes[i]] for i = 0 to count - 1, with the fastest form
// this machine runs.
void recolor(uint8_t* bytes, size_t count, const uint8_t (&table)[256]);

// The same one byte after the other, each looked up in the table as it
// stands at that byte's turn: for bytes that overlap the table itself.
void recolorInOrder(uint8_t* bytes, size_t count, const uint8_t (&table)[256]);

// The forms: one lookup per byte, and 32 bytes at a time with AVX2
// (available where the machine has it). Same bytes.
enum class RecolorKernel { Portable, Avx2 };
bool recolorKernelAvailable(RecolorKernel kernel);
void recolorWith(RecolorKernel kernel, uint8_t* bytes, size_t count, const uint8_t (&table)[256]);

}  // namespace quorvan::palette
