// What changed between two pictures of the same size: the smallest
// rectangle that holds every pixel whose index or shown colour differs. A
// palette change counts only where a pixel shows a changed entry, so colour
// cycling yields the area of the cycled colours and nothing else.
#pragma once

#include <cstdint>
#include <span>

#include "platform/emulated/snapshot.h"

namespace quorvan::present {

struct Rect {
    uint32_t x = 0, y = 0, width = 0, height = 0;
    bool empty() const { return width == 0 || height == 0; }
    bool operator==(const Rect&) const = default;
};

// `before` and `now` hold width * height indices, line by line.
Rect changedRect(const uint8_t* before, const emulated::ShownPalette& beforePalette, const uint8_t* now,
                 const emulated::ShownPalette& nowPalette, uint32_t width, uint32_t height);

// Whether any pixel of a line of `width` changed: its index, or the colour
// of the entry it shows now (recoloured[i] is 1 for an entry whose colour
// changed, else 0). The portable loop and vector forms; changedRect takes
// the fastest supported one.
using ShownLineFunction = bool (*)(const uint8_t* before, const uint8_t* now, uint32_t width,
                                   const uint8_t* recoloured);

struct ShownLineKernel {
    const char* name;
    ShownLineFunction changed;
    bool supported;  // the running CPU can execute it
};

// Every form built in, the portable loop first.
std::span<const ShownLineKernel> shownLineKernels();

// The same by the plain rule, one pixel at a time; the tests hold the fast
// form to it.
Rect changedRectByPixel(const uint8_t* before, const emulated::ShownPalette& beforePalette, const uint8_t* now,
                        const emulated::ShownPalette& nowPalette, uint32_t width, uint32_t height);

}  // namespace quorvan::present
