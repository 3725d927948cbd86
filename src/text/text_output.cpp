// Text colours, the character gap, drawing strings and measuring them.
#include "frame/int16.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "quorvan.h"
#include "text/font_table.h"
#include "text/glyph_renderer.h"
#include "text/glyph_spread.h"
#include "text/length_string.h"
#include "text/row_blend.h"
#include "text/string_rows.h"

namespace quorvan::text {

void DRAWCHAR(int16_t x, int16_t y, uint8_t code) {
    drawGlyph<TextColors::kThree>(GlyphCanvas::current(), x, y, code);
}

void DRAWCHAR2(int16_t x, int16_t y, uint8_t code) {
    drawGlyph<TextColors::kOne>(GlyphCanvas::current(), x, y, code);
}

namespace {

// Draws every character from left to right; x moves by the advance width and
// the gap in 16-bit arithmetic, also past characters that were clipped away.
// Strings whose glyphs follow each other are drawn row by row; the others
// glyph after glyph, later glyphs over earlier ones.
template <TextColors Colors>
void drawString(int16_t x, int16_t y, const uint8_t* text) {
    StringCopy<kMaxTextLength> copy(text);
    if (copy.length == 0) return;
    LibraryState& s = state();
    const GlyphCanvas canvas = GlyphCanvas::current();
    const uint8_t gap = s.charGap;
    s.scratchIndex = static_cast<int16_t>(copy.length);
    static const RowForms forms = fastestRowForms();
    if (drawStringRows<Colors>(canvas, x, y, copy.chars, copy.length, gap, forms)) return;
    for (uint32_t i = 0; i < copy.length; ++i) {
        s.scratchIndex = static_cast<int16_t>(i + 1);
        uint8_t code = copy.chars[i];
        drawGlyph<Colors>(canvas, x, y, code);
        x = wrap16(int32_t{x} + advanceOf(canvas.font, code) + gap);
    }
}

}  // namespace

}  // namespace quorvan::text

using namespace quorvan;
using namespace quorvan::text;

extern "C" {

void SETFCOL(uint8_t color1, uint8_t color2, uint8_t color3) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    s.fontColor1 = color1;
    s.fontColor2 = color2;
    s.fontColor3 = color3;
}

void SETFONTMODE(uint8_t gap) {
    QUORVAN_ENTRY();
    state().charGap = gap;
}

void WRTSTR(int16_t x, int16_t y, const uint8_t* text) {
    QUORVAN_ENTRY();
    drawString<TextColors::kThree>(x, y, text);
}

void WRTSTR2(int16_t x, int16_t y, const uint8_t* text) {
    QUORVAN_ENTRY();
    drawString<TextColors::kOne>(x, y, text);
}

int16_t GETSTRLEN(const uint8_t* text) {
    QUORVAN_ENTRY_OR(0);
    StringCopy<kMaxTextLength> copy(text);
    LibraryState& s = state();
    const FontRecord* font = currentFontRecord();
    const uint8_t gap = s.charGap;
    int16_t sum = 0;
    for (uint32_t i = 0; i < copy.length; ++i) {
        s.scratchIndex = static_cast<int16_t>(i + 1);
        sum = wrap16(int32_t{sum} + advanceOf(font, copy.chars[i]) + gap);
    }
    return wrap16(int32_t{sum} - gap);
}

}  // extern "C"
