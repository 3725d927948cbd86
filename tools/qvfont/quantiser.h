// Coverage to pixel values: the nearest of four levels, so that SETFCOL's
// ink, dark blend and light blend colours stand for full, two-thirds and
// one-third coverage.
#pragma once

#include <cstdint>

#include "font_image.h"

namespace qvfont {

inline uint8_t quantise(uint8_t coverage) {
    const int level = (coverage * 3 + 127) / 255;  // 0, 1/3, 2/3, 1
    constexpr uint8_t valueOfLevel[4] = {kTransparent, kLightBlend, kDarkBlend, kInk};
    return valueOfLevel[level];
}

}  // namespace qvfont
