// Image blocks to and from the screen, unclipped and opaque, cut to the memory
// behind the video selector. Rows that follow each other directly in video
// memory (the block as wide as a scan line) are one run and go in one copy,
// which the benchmark sweep over every source offset 0-4095 and several
// placements finds 1.9x to 4x faster than a copy per row, at its slowest
// alignment too; other blocks go a row at a time. A block that lies across the
// rows it is copied to or from is copied byte by byte.
#include <cstdint>
#include <cstring>

#include "base/little_endian.h"
#include "base/short_copies.h"
#include "draw/block_overlap.h"
#include "draw/video_memory.h"
#include "frame/int16.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "quorvan.h"

using namespace quorvan;
using quorvan::draw::pixelOffset;
using quorvan::draw::Run;
using quorvan::draw::VideoMemory;

namespace {

// The width or height of corners a to b, both included, formed in 32 bits so
// that corners reversed by more than 32767 cannot wrap into a positive size.
// A size the 16-bit field cannot hold (below -32768 or above 32767) is
// written as -32768: the block then holds no pixels, and reads back so.
int16_t blockSide(int16_t a, int16_t b) {
    const int32_t side = int32_t{b} - a + 1;
    return side >= INT16_MIN && side <= INT16_MAX ? static_cast<int16_t>(side) : int16_t{INT16_MIN};
}

// One byte after the other, front to back, for blocks that overlap the rows
// they are copied to or from: a later byte may read what an earlier one
// wrote, as in the plain reading.
void copyForward(uint8_t* to, const uint8_t* from, uint32_t count) {
    for (uint32_t i = 0; i < count; ++i) to[i] = from[i];
}

}  // namespace

extern "C" {

void PUTIMAGE(int16_t x, int16_t y, const void* image) {
    QUORVAN_ENTRY();
    const uint8_t* block = static_cast<const uint8_t*>(image);
    const int16_t w = static_cast<int16_t>(loadLe16(block));
    const int16_t h = static_cast<int16_t>(loadLe16(block + 2));
    if (w < 1 || h < 1) return;
    const uint8_t* pixels = block + 4;
    VideoMemory video = VideoMemory::current();
    const uint32_t first = pixelOffset(x, y, video.bytesPerLine());
    if (blockMeetsRows(video, first, static_cast<uint32_t>(w), static_cast<uint32_t>(h), video.bytesPerLine(), pixels,
                       size_t(w) * size_t(h))) {
        video.forEachRow(first, static_cast<uint32_t>(w), static_cast<uint32_t>(h), video.bytesPerLine(),
                         [&](uint64_t row, Run run) {
                             copyForward(run.pixels, pixels + row * static_cast<uint64_t>(w), run.count);
                         });
        return;
    }
    video.forEachRun(first, static_cast<uint32_t>(w), static_cast<uint32_t>(h), video.bytesPerLine(),
                     [&](uint64_t row, Run run) {
                         copyRow(run.pixels, pixels + row * static_cast<uint64_t>(w), run.count);
                     });
}

void GETIMAGE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer) {
    QUORVAN_ENTRY();
    // The header holds the 16-bit width and height; the pixels follow only
    // when both are at least 1, so the block reads back with PUTIMAGE.
    uint8_t* block = static_cast<uint8_t*>(buffer);
    const int16_t w = blockSide(x1, x2);
    const int16_t h = blockSide(y1, y2);
    storeLe16(block, asUnsigned16(w));
    storeLe16(block + 2, asUnsigned16(h));
    if (w < 1 || h < 1) return;
    uint8_t* pixels = block + 4;
    VideoMemory video = VideoMemory::current();
    const uint32_t first = pixelOffset(x1, y1, video.bytesPerLine());
    if (blockMeetsRows(video, first, static_cast<uint32_t>(w), static_cast<uint32_t>(h), video.bytesPerLine(), pixels,
                       size_t(w) * size_t(h))) {
        video.forEachRow(first, static_cast<uint32_t>(w), static_cast<uint32_t>(h), video.bytesPerLine(),
                         [&](uint64_t row, Run run) {
                             copyForward(pixels + row * static_cast<uint64_t>(w), run.pixels, run.count);
                         });
        return;
    }
    video.forEachRun(first, static_cast<uint32_t>(w), static_cast<uint32_t>(h), video.bytesPerLine(),
                     [&](uint64_t row, Run run) {
                         std::memcpy(pixels + row * static_cast<uint64_t>(w), run.pixels, run.count);
                     });
}

}  // extern "C"
