// Loops over display memory as a C compiler builds them with -O2
// -ftree-vectorize (window_loops.cpp): SSE stores and loads of 16 bytes, and
// the C library's memset and memcpy.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvan::testing {

void rampLoop(uint8_t* to, size_t n);                       // to[i] = i * 3 + 1
void copyLoop(uint8_t* to, const uint8_t* from, size_t n);  // to[i] = from[i]
void orLoop(uint8_t* to, size_t n, uint8_t bits);           // to[i] |= bits
void libraryFill(uint8_t* to, uint8_t value, size_t n);     // memset
void libraryCopy(uint8_t* to, const uint8_t* from, size_t n);  // memcpy

}  // namespace quorvan::testing
