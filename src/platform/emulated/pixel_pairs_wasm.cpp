#include "platform/emulated/pixel_pairs_wasm.h"

#ifdef QUORVAN_WASM_SIMD

#include <wasm_simd128.h>

#include <cstring>
#include <utility>

namespace quorvan::emulated {

namespace {

// One 16-byte part of the difference of two tables.
template <unsigned Index>
inline v128_t partDifference(const uint32_t* a, const uint32_t* b) {
    return wasm_v128_xor(wasm_v128_load(a + 4 * Index), wasm_v128_load(b + 4 * Index));
}

template <unsigned... Index>
inline v128_t difference(const uint32_t* a, const uint32_t* b, std::integer_sequence<unsigned, Index...>) {
    // Four chains, unrolled: the compare is as short as the loads allow.
    v128_t d[4] = {wasm_i32x4_splat(0), wasm_i32x4_splat(0), wasm_i32x4_splat(0), wasm_i32x4_splat(0)};
    ((d[Index & 3] = wasm_v128_or(d[Index & 3], partDifference<Index>(a, b))), ...);
    return wasm_v128_or(wasm_v128_or(d[0], d[1]), wasm_v128_or(d[2], d[3]));
}

// Whether the 256 entries at `a` and `b` are the same.
bool sameEntries(const uint32_t* a, const uint32_t* b) {
    return !wasm_v128_any_true(difference(a, b, std::make_integer_sequence<unsigned, 64>{}));
}

}  // namespace

const uint64_t* PixelPairs::afterSingleLookups(const uint32_t* table, Looking& looking, uint32_t pixels) {
    if (!looking.compared) {
        looking.compared = true;
        if (!known_ || !sameEntries(table, table_)) {
            std::memcpy(table_, table, sizeof table_);
            known_ = true;
            built_ = false;
            singlePixels_ = 0;
        }
    }
    if (built_) return pairs_;
    singlePixels_ += pixels;
    return singlePixels_ < kSinglePixelsBeforeBuilding ? nullptr : build();
}

const uint64_t* PixelPairs::build() {
    // Pairs with the same second index form a run of 256: the table's
    // entries interleaved with that index's entry.
    for (unsigned second = 0; second < 256; ++second) {
        const v128_t high = wasm_i32x4_splat(table_[second]);
        uint64_t* run = pairs_ + second * 256;
        for (unsigned first = 0; first < 256; first += 4) {
            const v128_t low = wasm_v128_load(table_ + first);
            wasm_v128_store(run + first, wasm_i32x4_shuffle(low, high, 0, 4, 1, 4));
            wasm_v128_store(run + first + 2, wasm_i32x4_shuffle(low, high, 2, 4, 3, 4));
        }
    }
    built_ = true;
    return pairs_;
}

namespace {

// Zeros in memory from the start: nothing to construct, nothing to transfer.
constinit PixelPairs cache;

}  // namespace

PixelPairs& pixelPairs() { return cache; }

}  // namespace quorvan::emulated

#endif
