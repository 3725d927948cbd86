// Drawing a Sprite block against a clip rectangle of the caller's choice:
// PUTSPR passes the library's clip rectangle, the software cursor may pass a
// narrower one.
#pragma once

#include <cstdint>

namespace quorvan::draw {

// Columns x1 to x2 - 1 and lines y1 to y2 - 1.
struct ClipRect {
    int16_t x1, y1, x2, y2;
};

// The library's clip rectangle.
ClipRect currentClip();

// Draws the non-zero pixels of `sprite` with its top left pixel at (x, y),
// clipped to `clip`, into the memory of the video selector.
void drawSprite(int16_t x, int16_t y, const uint8_t* sprite, ClipRect clip);

}  // namespace quorvan::draw
