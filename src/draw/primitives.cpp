// The drawing colour and the unclipped primitives: clear, pixel, lines,
// rectangle outline and filled bar. Every horizontal run is one block fill;
// runs are cut to the memory behind the video selector before they are written.
#include <cstring>

#include "base/short_copies.h"
#include "draw/video_memory.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "quorvan.h"

using namespace quorvan;
using quorvan::draw::pixelOffset;
using quorvan::draw::Run;
using quorvan::draw::VideoMemory;

namespace {

// memset for the short runs of small bars and lines, where a library call per
// row costs more than the bytes: two overlapping stores cover 4 to 32 bytes.
inline void fillRun(uint8_t* p, uint8_t color, uint32_t n) {
    if (n > 32) {
        fillRow(p, color, n);
    } else if (n >= 8) {
        const uint64_t v = 0x0101010101010101ull * color;
        uint8_t* end = p + n;
        if (n > 16) {
            std::memcpy(p, &v, 8);
            std::memcpy(p + 8, &v, 8);
            std::memcpy(end - 16, &v, 8);
            std::memcpy(end - 8, &v, 8);
        } else {
            std::memcpy(p, &v, 8);
            std::memcpy(end - 8, &v, 8);
        }
    } else if (n >= 4) {
        const uint32_t v = 0x01010101u * color;
        std::memcpy(p, &v, 4);
        std::memcpy(p + n - 4, &v, 4);
    } else {
        for (uint32_t i = 0; i < n; ++i) p[i] = color;
    }
}

// `rows` runs of `cols` bytes of the drawing colour from pixel (x, y), each
// run one line below the previous one. cols and rows below 1 draw nothing.
void fillRows(int16_t x, int16_t y, int32_t cols, int32_t rows) {
    if (cols < 1 || rows < 1) return;
    VideoMemory video = VideoMemory::current();
    uint8_t color = state().drawColor;
    video.forEachRun(pixelOffset(x, y, video.bytesPerLine()), static_cast<uint32_t>(cols),
                     static_cast<uint32_t>(rows), video.bytesPerLine(),
                     [color](uint64_t, Run run) { fillRun(run.pixels, color, run.count); });
}

}  // namespace

extern "C" {

void SETCOL(uint8_t color) {
    QUORVAN_ENTRY();
    state().drawColor = color;
}

void SETFON(uint8_t color) {
    QUORVAN_ENTRY();
    state().backColor = color;
}

void CLEAR(void) {
    QUORVAN_ENTRY();
    // Whole 16-bit words only: an odd last byte stays as it was.
    VideoMemory video = VideoMemory::current();
    uint32_t words = state().videoSize / 2;
    Run run = video.cut(0, uint64_t{words} * 2);
    if (run.count != 0) std::memset(run.pixels, state().drawColor, run.count);
}

void PUTP(int16_t x, int16_t y) {
    QUORVAN_ENTRY();
    fillRows(x, y, 1, 1);
}

void HLINE(int16_t x1, int16_t x2, int16_t y) {
    QUORVAN_ENTRY();
    fillRows(x1, y, int32_t{x2} - x1 + 1, 1);
}

void VLINE(int16_t x, int16_t y1, int16_t y2) {
    QUORVAN_ENTRY();
    fillRows(x, y1, 1, int32_t{y2} - y1 + 1);
}

void RECT(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    QUORVAN_ENTRY();
    // The corners are exchanged through the shared loop counter.
    LibraryState& s = state();
    if (x1 > x2) {
        s.scratchIndex = x1;
        x1 = x2;
        x2 = s.scratchIndex;
    }
    if (y1 > y2) {
        s.scratchIndex = y1;
        y1 = y2;
        y2 = s.scratchIndex;
    }
    HLINE(x1, x2, y1);
    HLINE(x1, x2, y2);
    VLINE(x1, y1, y2);
    VLINE(x2, y1, y2);
}

void BAR(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    QUORVAN_ENTRY();
    fillRows(x1, y1, int32_t{x2} - x1 + 1, int32_t{y2} - y1 + 1);
}

}  // extern "C"
