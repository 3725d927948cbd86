// The entry points that match and recolour: CALCPAL, USERCOL, ADJUST,
// ADJUSTBAR.
#include "draw/block_overlap.h"
#include "draw/video_memory.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "palette/color_matching.h"
#include "palette/recolor.h"
#include "quorvan.h"

using namespace quorvan;

extern "C" {

void CALCPAL(void) {
    QUORVAN_ENTRY();
    palette::matchAll();
}

// Stores the mapped palette index, not the user colour number, as the drawing colour.
void USERCOL(uint8_t color) {
    QUORVAN_ENTRY();
    state().drawColor = state().userMap[color];
}

void ADJUST(void* pixels, int32_t count) {
    QUORVAN_ENTRY();
    // Must come before the casts below: a count of -1 would turn into 4294967295 bytes.
    if (count <= 0) return;
    uint8_t* bytes = static_cast<uint8_t*>(pixels);
    const uint8_t(&map)[256] = state().userMap;
    // When the pixels overlap the map, each byte written can alter later lookups. The wide forms
    // read many bytes, or the whole table, before they store, so they would give other results.
    if (draw::rangesOverlap(bytes, static_cast<uint32_t>(count), map, sizeof map)) {
        palette::recolorInOrder(bytes, static_cast<uint32_t>(count), map);
        return;
    }
    palette::recolor(bytes, static_cast<uint32_t>(count), map);
}

// Corners are inclusive: x1 = 10 and x2 = 19 make 10 columns. Reversed corners are not swapped but
// leave the screen as it is. Unlike ADJUST, this goes through remapTable, not userMap.
void ADJUSTBAR(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    QUORVAN_ENTRY();
    const int32_t cols = int32_t{x2} - x1 + 1;
    const int32_t rows = int32_t{y2} - y1 + 1;
    if (cols <= 0 || rows <= 0) return;
    const LibraryState& s = state();
    const draw::VideoMemory memory = draw::VideoMemory::current();
    const uint32_t first = draw::pixelOffset(x1, y1, memory.bytesPerLine());
    // Video memory that holds the remap table itself (a client selector over
    // it) is recoloured byte by byte.
    const bool inOrder = draw::blockMeetsRows(memory, first, static_cast<uint32_t>(cols), static_cast<uint32_t>(rows),
                                              memory.bytesPerLine(), s.remapTable, sizeof s.remapTable);
    // The choice of form is made once for the whole rectangle, before the first run is written.
    memory.forEachRow(first, static_cast<uint32_t>(cols), static_cast<uint32_t>(rows), memory.bytesPerLine(),
                      [&](uint64_t, draw::Run run) {
                          if (inOrder) palette::recolorInOrder(run.pixels, run.count, s.remapTable);
                          else palette::recolor(run.pixels, run.count, s.remapTable);
                      });
}

}  // extern "C"
