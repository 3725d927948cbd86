// Sprite rows in WebAssembly SIMD, by the plan of the x86 forms, shaped for
// the engine that compiles them: every turn of a loop costs an interrupt
// check there, so each row up to 64 bytes is a fixed set of 16-byte blocks
// with no inner loop (two up to 32 bytes, three up to 48, four up to 64);
// every block after the first ends at the row's end or 16 bytes before it,
// overlapping the one before, and all are loaded before the first store.
// Longer rows loop over four blocks at a time, then single blocks, and end
// with the block that ends at the row's end, loaded before the loop. Every
// call here is direct, never through a pointer, so none of it has to be
// prepared for the program to pause. Rows under 16 bytes are those of
// narrow_sprite_rows.h.
#include "draw/sprite_rows_wasm.h"

#ifdef QUORVAN_WASM_SIMD
#include <wasm_simd128.h>

#include "draw/narrow_sprite_rows.h"

namespace quorvan::draw {
namespace {

// The 16-byte blocks of the narrow rows (narrow_sprite_rows.h), whose
// select the SSE header makes the same three vector operations.
using Block = SseBlock<16>;
inline v128_t load(const uint8_t* p) { return Block::load(p); }
inline void store(uint8_t* p, v128_t v) { Block::store(p, v); }
inline v128_t select(v128_t source, v128_t destination) { return Block::select(source, destination); }

// Four blocks of 16 at `first`, `first` + 16, `last` and `last` + 16
// (any of them may overlap), all loaded before any is stored.
inline void drawFour(uint8_t* destination, const uint8_t* source, uint32_t first, uint32_t last) {
    const v128_t s0 = load(source + first), s1 = load(source + first + 16);
    const v128_t s2 = load(source + last), s3 = load(source + last + 16);
    const v128_t d0 = load(destination + first), d1 = load(destination + first + 16);
    const v128_t d2 = load(destination + last), d3 = load(destination + last + 16);
    store(destination + first, select(s0, d0));
    store(destination + first + 16, select(s1, d1));
    store(destination + last, select(s2, d2));
    store(destination + last + 16, select(s3, d3));
}

// 32 to 48 bytes.
inline void drawThreeBlocks(uint8_t* destination, const uint8_t* source, uint32_t count) {
    const uint32_t last = count - 16;
    const v128_t s0 = load(source), s1 = load(source + 16), s2 = load(source + last);
    const v128_t d0 = load(destination), d1 = load(destination + 16), d2 = load(destination + last);
    store(destination, select(s0, d0));
    store(destination + 16, select(s1, d1));
    store(destination + last, select(s2, d2));
}

// More than 64 bytes: four blocks at a time, then whole blocks, then the
// block that ends at the row's end, loaded before the first store.
inline void drawBlocks(uint8_t* destination, const uint8_t* source, uint32_t count) {
    const uint32_t last = count - 16;
    const v128_t tailSource = load(source + last), tailDestination = load(destination + last);
    uint32_t i = 0;
    for (; i + 64 <= count; i += 64) drawFour(destination, source, i, i + 32);
    for (; i + 16 <= count; i += 16) store(destination + i, select(load(source + i), load(destination + i)));
    if (i != count) store(destination + last, select(tailSource, tailDestination));
}

enum class Rows { kTwo, kThree, kFour, kBlocks };

// All rows of one width class, one function each, chosen once per sprite.
template <Rows Kind>
__attribute__((noinline)) void drawRowsOf(uint8_t* destination, size_t destinationStride, const uint8_t* source,
                                          size_t sourceStride, uint32_t count, uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r, destination += destinationStride, source += sourceStride) {
        if constexpr (Kind == Rows::kTwo) {
            drawTwoBlocks<Block>(destination, source, count);  // 16 to 32 bytes
        } else if constexpr (Kind == Rows::kThree) {
            drawThreeBlocks(destination, source, count);
        } else if constexpr (Kind == Rows::kFour) {
            drawFour(destination, source, 0, count - 32);
        } else {
            drawBlocks(destination, source, count);
        }
    }
}

}  // namespace

void drawRowsSimd128(uint8_t* destination, size_t destinationStride, const uint8_t* source, size_t sourceStride,
                     uint32_t count, uint32_t rows) {
    if (count < 16) return drawNarrowRows(destination, destinationStride, source, sourceStride, count, rows);
    if (count <= 32) return drawRowsOf<Rows::kTwo>(destination, destinationStride, source, sourceStride, count, rows);
    if (count <= 48) return drawRowsOf<Rows::kThree>(destination, destinationStride, source, sourceStride, count, rows);
    if (count <= 64) return drawRowsOf<Rows::kFour>(destination, destinationStride, source, sourceStride, count, rows);
    drawRowsOf<Rows::kBlocks>(destination, destinationStride, source, sourceStride, count, rows);
}

void drawRowSimd128(uint8_t* destination, const uint8_t* source, uint32_t count) {
    drawRowsSimd128(destination, 0, source, 0, count, 1);
}

}  // namespace quorvan::draw
#endif
