// Copies and fills of rows up to a few hundred bytes. In WebAssembly, memcpy
// and memset are the bulk memory instructions, which the engine carries out
// by a call of its own for every row: rows below kShortRow go through
// 16-byte vector registers instead, the last block overlapping the one before
// it. Elsewhere these are memcpy and memset.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/cpu_features.h"

#ifdef QUORVAN_WASM_SIMD
#include <wasm_simd128.h>
#endif

namespace quorvan {

#ifdef QUORVAN_WASM_SIMD
inline constexpr size_t kShortRow = 512;

// `to` and `from` do not overlap.
inline void copyRow(uint8_t* to, const uint8_t* from, size_t n) {
    if (n < 16 || n >= kShortRow) {
        std::memcpy(to, from, n);
        return;
    }
    const v128_t last = wasm_v128_load(from + n - 16);
    for (size_t i = 0; i + 16 <= n; i += 16) wasm_v128_store(to + i, wasm_v128_load(from + i));
    wasm_v128_store(to + n - 16, last);
}

inline void fillRow(uint8_t* to, uint8_t value, size_t n) {
    if (n < 16 || n >= kShortRow) {
        std::memset(to, value, n);
        return;
    }
    const v128_t v = wasm_i8x16_splat(static_cast<int8_t>(value));
    // Four stores a turn: each turn of a loop costs the engine a check.
    size_t i = 0;
    for (; i + 64 <= n; i += 64) {
        wasm_v128_store(to + i, v);
        wasm_v128_store(to + i + 16, v);
        wasm_v128_store(to + i + 32, v);
        wasm_v128_store(to + i + 48, v);
    }
    for (; i + 16 <= n; i += 16) wasm_v128_store(to + i, v);
    wasm_v128_store(to + n - 16, v);
}
#else
inline void copyRow(uint8_t* to, const uint8_t* from, size_t n) { std::memcpy(to, from, n); }
inline void fillRow(uint8_t* to, uint8_t value, size_t n) { std::memset(to, value, n); }
#endif

}  // namespace quorvan
