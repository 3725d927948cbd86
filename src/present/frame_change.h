// What changed between two pictures of the same size: the smallest
// rectangle that holds every pixel whose index or shown colour differs. A
// palette change counts only where a pixel shows a changed entry, so colour
// cycling yields the area of the cycled colours and nothing else.
#pragma once

#include <cstdint>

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

// The same by the plain rule, one pixel at a time; the tests hold the fast
// form to it.
Rect changedRectByPixel(const uint8_t* before, const emulated::ShownPalette& beforePalette, const uint8_t* now,
                        const emulated::ShownPalette& nowPalette, uint32_t width, uint32_t height);

}  // namespace quorvan::present
