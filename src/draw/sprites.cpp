// The clip rectangle and transparent sprites.
//
// All clipping is settled before the row loop: the sprite columns and rows
// that fall inside the clip rectangle, then each destination row cut to the
// memory behind the video selector. Inside the loop only the select between
// source and screen bytes remains, done by the fastest row form the CPU has.
#include <algorithm>

#include "base/little_endian.h"
#include "draw/block_overlap.h"
#include "draw/sprite_drawing.h"
#include "draw/sprite_rows.h"
#include "draw/video_memory.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "frame/no_pause.h"
#include "quorvan.h"

namespace quorvan::draw {

ClipRect currentClip() {
    const LibraryState& s = state();
    return {s.clipX1, s.clipY1, s.clipX2, s.clipY2};
}

// Draws into memory already resolved. It calls nothing of the platform, so
// nothing that could pause: the browser build does not instrument it
// (cmake/wasm_library.cmake), and only the entry point, up to its platform
// call, pays for the pause.
QUORVAN_NO_PAUSE void drawSpriteInto(const VideoMemory& video, int16_t x, int16_t y, const uint8_t* sprite,
                                     const ClipRect& clip) {
    const int32_t w = static_cast<int16_t>(loadLe16(sprite));
    const int32_t h = static_cast<int16_t>(loadLe16(sprite + 2));

    // Screen columns left..right - 1 and lines top..bottom - 1 are those of
    // the sprite inside the clip rectangle (32-bit sums, so nothing wraps);
    // skipX and skipY sprite columns and rows lie before them.
    const int32_t left = std::max<int32_t>(x, clip.x1), right = std::min<int32_t>(int32_t{x} + w, clip.x2);
    const int32_t top = std::max<int32_t>(y, clip.y1), bottom = std::min<int32_t>(int32_t{y} + h, clip.y2);
    if (right <= left || bottom <= top) return;
    const int32_t cols = right - left, rows = bottom - top;
    const int32_t skipX = left - x, skipY = top - y;

    // The first destination row is addressed with logicalWidth; later rows are
    // bytesPerLine apart. The value is taken as a 32-bit offset into the
    // selector's memory: the product and the sum modulo 2^32.
    const uint32_t destination = static_cast<uint32_t>(top) * static_cast<uint32_t>(int32_t{state().logicalWidth}) +
                                 static_cast<uint32_t>(left);
    // The full offset of the first source pixel, so sprites beyond 64 KB work.
    const uint8_t* source = sprite + 4 + static_cast<size_t>(skipY) * static_cast<size_t>(w) + static_cast<size_t>(skipX);
    const size_t sourceBytes = (static_cast<size_t>(rows) - 1) * static_cast<size_t>(w) + static_cast<size_t>(cols);
    if (blockMeetsRows(video, destination, static_cast<uint32_t>(cols), static_cast<uint32_t>(rows),
                       video.bytesPerLine(), source, sourceBytes)) [[unlikely]] {
        // A sprite that lies in the memory it is drawn into, across the rows
        // it writes, is drawn by the portable loop: each source byte read
        // when its turn comes, as the plain reading has it, whatever the
        // vector forms read ahead.
        drawSpriteRowsCut(video, destination, source, static_cast<size_t>(w), static_cast<uint32_t>(cols),
                          static_cast<uint32_t>(rows), spriteRowKernels()[0].draw);
        return;
    }
    drawSpriteRows(video, destination, source, static_cast<size_t>(w), static_cast<uint32_t>(cols),
                   static_cast<uint32_t>(rows));
}

void drawSprite(int16_t x, int16_t y, const uint8_t* sprite, ClipRect clip) {
    drawSpriteInto(VideoMemory::current(), x, y, sprite, clip);
}

}  // namespace quorvan::draw

using namespace quorvan;

extern "C" {

void SETCLIP(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    s.clipX1 = x1;
    s.clipY1 = y1;
    s.clipX2 = x2;
    s.clipY2 = y2;
}

void PUTSPR(int16_t x, int16_t y, const void* sprite) {
    QUORVAN_ENTRY();
    // The selector resolved here, so that the drawing itself is a call that
    // cannot pause.
    draw::drawSpriteInto(draw::VideoMemory::current(), x, y, static_cast<const uint8_t*>(sprite), draw::currentClip());
}

}  // extern "C"
