// Text drawing over a plain pixel buffer with the rules of WRTSTR and
// WRTSTR2: per glyph the advance's columns clipped to [clipX1, clipX2]
// (both included), all rows, value 1 in colour 1, 3 in colour 2, 2 in
// colour 3 (one-colour text: value 1 only), 0 transparent. For previews
// and as a second opinion in tests; pixels outside the buffer are dropped.
#pragma once

#include <cstdint>
#include <string_view>

#include "font_image.h"

namespace qvfont {

struct PixelBuffer {
    uint8_t* pixels;
    int width, height, pitch;
};

struct TextStyle {
    uint8_t color1 = 15, color2 = 7, color3 = 8;
    bool oneColor = false;
    int gap = 1;
    int clipX1 = 0, clipX2 = 0;
};

// Draws `text` (8-bit codes) with its first character's left edge at x and
// its top row at y; returns x behind the last character.
int drawText(const PixelBuffer& target, const FontImage& font, const TextStyle& style, int x, int y, std::string_view text);

}  // namespace qvfont
