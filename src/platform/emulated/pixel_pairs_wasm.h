// The XRGB8888 words of every pair of indices for the WebAssembly row form:
// pairs[first | second << 8] holds the first index's table entry in its low
// half and the second's in its high half, so one load and one 64-bit lane
// make two pixels (two little-endian words in memory order). The 65536 pairs
// (512 KiB) come from a 256-entry table and stay while its entries do.
//
// Two costs decide when the pairs are used. Checking that a row's table is
// still the one they were made of compares 1 KiB, as much as looking up
// some 200 pixels singly saves over pairs; so a row asks only after its
// first kAskEvery pixels with mixed indices (the few mixed blocks at the
// edges of flat areas never ask). Building them costs as much as looking up
// about 80000 pixels singly, so a table that changes every frame (a program
// cycling its palette) keeps its pixels looked up singly until enough of
// them have been looked up with the same table to pay for the build.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_WASM_SIMD
namespace quorvan::emulated {

class PixelPairs {
public:
    // Calls of fewer pixels (the rows of a scan-out) never ask: they could
    // not win back the comparison.
    static constexpr size_t kWorthAskingFrom = 16384;
    static constexpr uint32_t kAskEvery = 64;
    // Pixels looked up singly with one table before its pairs are built.
    static constexpr uint32_t kSinglePixelsBeforeBuilding = 32768;

    // What one row conversion has told the cache.
    struct Looking {
        bool compared = false;  // its table against the cache's
    };

    // After `pixels` more pixels of a row looked up singly with `table`: its
    // pairs, or nullptr while they are not built. The row's first call
    // compares `table` with the cache's; another table starts the count of
    // single lookups afresh.
    [[gnu::noinline]] const uint64_t* afterSingleLookups(const uint32_t* table, Looking& looking, uint32_t pixels);

private:
    const uint64_t* build();

    alignas(16) uint32_t table_[256] = {};  // the table the count (and the pairs) belong to
    bool known_ = false;                    // table_ holds a table
    bool built_ = false;                    // pairs_ are table_'s
    uint32_t singlePixels_ = 0;
    alignas(16) uint64_t pairs_[65536];
};

// The one cache of the browser build's scan-out (its code runs on one thread).
PixelPairs& pixelPairs();

}  // namespace quorvan::emulated
#endif
