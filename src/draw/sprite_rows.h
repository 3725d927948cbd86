// Rows of a sprite over the screen: every non-zero source byte replaces the
// destination byte, every zero leaves it. A straightforward loop and vector
// forms of the same select; the fastest one the CPU supports is picked once,
// at the first call.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/cpu_features.h"
#include "draw/narrow_sprite_rows.h"
#include "draw/sprite_rows_wasm.h"
#include "draw/video_memory.h"

namespace quorvan::draw {

// One row of `count` bytes.
using SpriteRowFunction = void (*)(uint8_t* destination, const uint8_t* source, uint32_t count);
// `rows` rows of `count` bytes, row r from source + r * sourceStride to
// destination + r * destinationStride, top to bottom.
using SpriteRowsFunction = void (*)(uint8_t* destination, size_t destinationStride, const uint8_t* source,
                                    size_t sourceStride, uint32_t count, uint32_t rows);

struct SpriteRowKernel {
    const char* name;
    SpriteRowFunction draw;
    SpriteRowsFunction drawRows;
    bool supported;  // the running CPU can execute it
};

// Every form built in, the portable loop first.
std::span<const SpriteRowKernel> spriteRowKernels();

// The fastest supported form, chosen at the first call.
inline const SpriteRowKernel& spriteRowKernel() {
    static const SpriteRowKernel& best = fastestSupported(spriteRowKernels());
    return best;
}
inline SpriteRowFunction spriteRowFunction() { return spriteRowKernel().draw; }

// The same row by row, each row cut to the memory and drawn by `draw`.
void drawSpriteRowsCut(const VideoMemory& video, uint32_t firstOffset, const uint8_t* source, size_t sourceStride,
                       uint32_t count, uint32_t rows, SpriteRowFunction draw);

// Draws `rows` rows of `count` source bytes, `sourceStride` apart, into
// `video` from offset `firstOffset`, each row bytesPerLine after the one
// before (32-bit offsets), every row cut to the memory. When all rows lie
// wholly inside, one call of the fastest form draws them all; rows under 16
// bytes are drawn here, by the code that form would run for them.
inline void drawSpriteRows(const VideoMemory& video, uint32_t firstOffset, const uint8_t* source,
                           size_t sourceStride, uint32_t count, uint32_t rows) {
    if (count == 0 || rows == 0) return;
    const std::span<uint8_t> bytes = video.bytes();
    const uint64_t stride = video.bytesPerLine();
    // Every row wholly inside (in 64 bits, so no row start wrapped past 4 GB).
    if (uint64_t{firstOffset} + uint64_t{rows - 1} * stride + count <= bytes.size()) {
#ifdef QUORVAN_NARROW_SPRITE_ROWS
        if (count < 16) return drawNarrowRows(bytes.data() + firstOffset, stride, source, sourceStride, count, rows);
#endif
#ifdef QUORVAN_WASM_SIMD
        // Every engine that loads this module runs its SIMD form, the last of
        // the table: called directly, a call that cannot reach a pause.
        drawRowsSimd128(bytes.data() + firstOffset, stride, source, sourceStride, count, rows);
#else
        spriteRowKernel().drawRows(bytes.data() + firstOffset, stride, source, sourceStride, count, rows);
#endif
        return;
    }
    drawSpriteRowsCut(video, firstOffset, source, sourceStride, count, rows, spriteRowFunction());
}

}  // namespace quorvan::draw
