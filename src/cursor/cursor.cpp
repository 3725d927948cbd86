// The software cursor: a Sprite drawn over a saved background, moved only
// when the client says so and kept inside its window. Built on the block
// routines: GETIMAGE saves, PUTSPR draws, PUTIMAGE restores.
#include <algorithm>

#include "base/little_endian.h"
#include "draw/sprite_drawing.h"
#include "frame/hints.h"
#include "frame/int16.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "quorvan.h"

using namespace quorvan;

namespace {

// Minimum first: when a minimum exceeds its maximum, the maximum wins.
void keepInsideWindow(LibraryState& s) {
    if (s.cursorX < s.cursorMinX) s.cursorX = s.cursorMinX;
    if (s.cursorX > s.cursorMaxX) s.cursorX = s.cursorMaxX;
    if (s.cursorY < s.cursorMinY) s.cursorY = s.cursorMinY;
    if (s.cursorY > s.cursorMaxY) s.cursorY = s.cursorMaxY;
}

void setSprite(LibraryState& s, int8_t hotX, int8_t hotY, const void* sprite) {
    s.cursorSprite = static_cast<const uint8_t*>(sprite);
    s.hotX = signExtend8(hotX);
    s.hotY = signExtend8(hotY);
}

}  // namespace

extern "C" {

void SETCURSOR(int8_t hotX, int8_t hotY, const void* sprite) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    setSprite(s, hotX, hotY, sprite);
    s.cursorX = static_cast<int16_t>(s.logicalWidth / 2);
    s.cursorY = static_cast<int16_t>(s.logicalHeight / 2);
    s.cursorMinX = 0;
    s.cursorMinY = 0;
    s.cursorMaxX = s.logicalWidth;  // the hot spot may reach one past the last column and line
    s.cursorMaxY = s.logicalHeight;
}

void SHOWCURS(void) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    // Without a sprite there is nothing to show.
    if (s.cursorVisible || !s.cursorSprite) return;
    const int32_t w = static_cast<int16_t>(loadLe16(s.cursorSprite));
    const int32_t h = static_cast<int16_t>(loadLe16(s.cursorSprite + 2));
    const int16_t drawX = sub16(s.cursorX, s.hotX);
    const int16_t drawY = sub16(s.cursorY, s.hotY);

    // One column and one line more than the sprite, clamped to the logical
    // screen (32-bit sums).
    int32_t left = drawX < 0 ? 0 : drawX;
    int32_t top = drawY < 0 ? 0 : drawY;
    int32_t right = drawX + w >= s.logicalWidth ? s.logicalWidth - 1 : drawX + w;
    int32_t bottom = drawY + h >= s.logicalHeight ? s.logicalHeight - 1 : drawY + h;

    // Left and top lie in 0..32767, and so do right and bottom whenever the
    // rectangle is not empty. An empty one (made so by a negative screen or
    // sprite size) may reach so far left or up that its 16-bit corners or
    // width would wrap into a wide rectangle: it is kept within 32767 of its
    // start, still empty.
    right = std::max(right, left - 32768);
    bottom = std::max(bottom, top - 32768);

    // The save buffer is never overrun: a rectangle of more than 1020 pixels
    // keeps its full width and as many of its top lines as fit, and the sprite
    // is drawn on those lines only, so hiding restores all it covered.
    const int32_t cols = right - left + 1;
    const int32_t rows = bottom - top + 1;
    const int32_t room = static_cast<int32_t>(kCursorSaveSize) - 4;
    const bool cut = cols >= 1 && rows >= 1 && int64_t{cols} * rows > room;
    if (cut) {
        bottom = top + room / cols - 1;
        hints::give(hints::Hint::kCursorCut,
                    "the cursor covers %d x %d pixels, more than its save area holds (%d); it is drawn on its "
                    "top %d lines only.",
                    cols, rows, room, room / cols);
    }

    GETIMAGE(static_cast<int16_t>(left), static_cast<int16_t>(top), static_cast<int16_t>(right),
             static_cast<int16_t>(bottom), s.cursorSave);
    s.savedX = static_cast<int16_t>(left);
    s.savedY = static_cast<int16_t>(top);
    if (!cut) {
        PUTSPR(drawX, drawY, s.cursorSprite);
    } else {
        draw::ClipRect clip = draw::currentClip();
        clip.x1 = static_cast<int16_t>(std::max<int32_t>(clip.x1, left));
        clip.y1 = static_cast<int16_t>(std::max<int32_t>(clip.y1, top));
        clip.x2 = static_cast<int16_t>(std::min<int32_t>(clip.x2, right + 1));
        clip.y2 = static_cast<int16_t>(std::min<int32_t>(clip.y2, bottom + 1));
        draw::drawSprite(drawX, drawY, s.cursorSprite, clip);
    }
    s.cursorVisible = 1;
}

void HIDECURS(void) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    if (!s.cursorVisible) return;
    PUTIMAGE(s.savedX, s.savedY, s.cursorSave);
    s.cursorVisible = 0;
}

void MOVECURS(int16_t x, int16_t y) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    const bool wasShown = s.cursorVisible != 0;
    if (wasShown) HIDECURS();
    s.cursorX = x;
    s.cursorY = y;
    keepInsideWindow(s);
    if (wasShown) SHOWCURS();
}

void OFSCURS(int16_t dx, int16_t dy) {
    QUORVAN_ENTRY();
    const LibraryState& s = state();
    MOVECURS(add16(s.cursorX, dx), add16(s.cursorY, dy));
}

int16_t GETCURSX(void) {
    QUORVAN_ENTRY_OR(0);
    return state().cursorX;
}

int16_t GETCURSY(void) {
    QUORVAN_ENTRY_OR(0);
    return state().cursorY;
}

void CHANGECURS(int8_t hotX, int8_t hotY, const void* sprite) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    const bool wasShown = s.cursorVisible != 0;
    if (wasShown) HIDECURS();
    setSprite(s, hotX, hotY, sprite);
    if (wasShown) SHOWCURS();
}

void SETCURSWIN(int16_t x1, int16_t y1, int16_t x2, int16_t y2) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    const int16_t oldX = s.cursorX;
    const int16_t oldY = s.cursorY;
    s.cursorMinX = x1;
    s.cursorMinY = y1;
    s.cursorMaxX = x2;
    s.cursorMaxY = y2;
    keepInsideWindow(s);
    if (s.cursorVisible && (s.cursorX != oldX || s.cursorY != oldY)) {
        HIDECURS();
        SHOWCURS();
    }
}

}  // extern "C"
