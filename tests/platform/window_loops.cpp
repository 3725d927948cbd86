#include "platform/window_loops.h"

#include <cstring>

namespace quorvan::testing {

void rampLoop(uint8_t* to, size_t n) {
    for (size_t i = 0; i < n; ++i) to[i] = static_cast<uint8_t>(i * 3 + 1);
}

void copyLoop(uint8_t* __restrict to, const uint8_t* __restrict from, size_t n) {
    for (size_t i = 0; i < n; ++i) to[i] = from[i];
}

void orLoop(uint8_t* to, size_t n, uint8_t bits) {
    for (size_t i = 0; i < n; ++i) to[i] |= bits;
}

// Out of line and through volatile function pointers, so that the compiler
// keeps the library's calls.
void libraryFill(uint8_t* to, uint8_t value, size_t n) {
    void* (*volatile fill)(void*, int, size_t) = &std::memset;
    fill(to, value, n);
}

void libraryCopy(uint8_t* to, const uint8_t* from, size_t n) {
    void* (*volatile copy)(void*, const void*, size_t) = &std::memcpy;
    copy(to, from, n);
}

}  // namespace quorvan::testing
