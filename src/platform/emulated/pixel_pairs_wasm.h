// The XRGB8888 words of every pair of indices for the WebAssembly row form:
// pairs[first | second << 8] holds the first index's table entry in its low
// half and the second's in its high half, so one load and one 64-bit lane
// make two pixels (two little-endian words in memory order). The 65536 pairs
// (512 KiB) come from a 256-entry table and stay while its entries do.
//
// Two costs decide when the pairs are used, both measured under node. The
// check that a call's table is still the one they were made of compares
// 1 KiB, which costs what the pairs save over some 500 pixels: only calls of
// whole frames ask (the canvas's, and a scan-out's whose lines follow each
// other in memory), single rows never do, and a call asks only once it has
// looked up kAskEvery mixed pixels. Building them
// costs what they save over about 80000 pixels, so a table that changes
// every frame (a program cycling its palette) has its pixels looked up
// singly until that many have been looked up with the same table.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/cpu_features.h"

#ifdef QUORVAN_WASM_SIMD
namespace quorvan::emulated {

class PixelPairs {
public:
    // Calls of fewer pixels never ask.
    static constexpr size_t kWorthAskingFrom = 16384;
    static constexpr uint32_t kAskEvery = 64;
    // Pixels looked up singly with one table before its pairs are built.
    static constexpr uint32_t kSinglePixelsBeforeBuilding = 65536;

    // What one call has told the cache.
    struct Looking {
        bool compared = false;  // its table against the cache's
    };

    // After `pixels` more pixels of a call looked up singly with `table`:
    // its pairs, or nullptr while they are not built. A call's first ask
    // compares `table` with the cache's; another table starts the count of
    // single lookups afresh.
    [[gnu::noinline]] const uint64_t* afterSingleLookups(const uint32_t* table, Looking& looking, uint32_t pixels);

private:
    const uint64_t* build();

    alignas(16) uint32_t table_[256] = {};  // the table the count (and the pairs) belong to
    bool known_ = false;                    // table_ holds a table
    bool built_ = false;                    // pairs_ are table_'s
    uint32_t singlePixels_ = 0;
    alignas(16) uint64_t pairs_[65536] = {};
};

// The one cache of the browser build's scan-out (its code runs on one thread).
PixelPairs& pixelPairs();

}  // namespace quorvan::emulated
#endif
