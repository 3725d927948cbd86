// Image blocks to and from the screen, unclipped and opaque: each row one
// block copy, cut to the memory behind the video selector.
#include <cstring>

#include "draw/video_memory.h"
#include "frame/int16.h"
#include "frame/library_state.h"
#include "quorvan.h"

using namespace quorvan;
using quorvan::draw::pixelOffset;
using quorvan::draw::Run;
using quorvan::draw::VideoMemory;

extern "C" {

void PUTIMAGE(int16_t x, int16_t y, const void* image) {
    const uint8_t* block = static_cast<const uint8_t*>(image);
    const int16_t w = static_cast<int16_t>(loadLe16(block));
    const int16_t h = static_cast<int16_t>(loadLe16(block + 2));
    if (w < 1 || h < 1) return;
    const uint8_t* pixels = block + 4;
    VideoMemory video = VideoMemory::current();
    video.forEachRow(pixelOffset(x, y, video.bytesPerLine()), static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                     video.bytesPerLine(), [&](uint64_t row, Run run) {
                         // memmove: the block may itself lie in video memory.
                         std::memmove(run.pixels, pixels + row * static_cast<uint64_t>(w), run.count);
                     });
}

void GETIMAGE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void* buffer) {
    // The header holds the 16-bit width and height; the pixels follow only
    // when both are at least 1, so the block reads back with PUTIMAGE.
    uint8_t* block = static_cast<uint8_t*>(buffer);
    const int16_t w = wrap16(int32_t{x2} - x1 + 1);
    const int16_t h = wrap16(int32_t{y2} - y1 + 1);
    storeLe16(block, asUnsigned16(w));
    storeLe16(block + 2, asUnsigned16(h));
    if (w < 1 || h < 1) return;
    uint8_t* pixels = block + 4;
    VideoMemory video = VideoMemory::current();
    video.forEachRow(pixelOffset(x1, y1, video.bytesPerLine()), static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                     video.bytesPerLine(), [&](uint64_t row, Run run) {
                         std::memmove(pixels + row * static_cast<uint64_t>(w), run.pixels, run.count);
                     });
}

}  // extern "C"
