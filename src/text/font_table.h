// The font table as the text routines see it: the current font and the
// bounds of its glyph data.
#pragma once

#include <cstdint>

#include "frame/library_state.h"

namespace quorvan::text {

inline constexpr int kFirstCode = 32;   // fonts cover codes 32..255
inline constexpr int kGlyphCount = 224;

// Bytes of glyph data a font header describes: 224 glyphs of bytesPerGlyph.
constexpr uint32_t glyphDataSize(const FontHeader& header) {
    return uint32_t{kGlyphCount} * header.bytesPerGlyph;
}

// The slot that currentFont names, or null when it names no loaded font
// (0, or a number above fontCount).
inline const FontRecord* currentFontRecord() {
    const LibraryState& s = state();
    unsigned number = s.currentFont;
    if (number == 0 || number > s.fontCount || number > kFontSlots) return nullptr;
    return &s.fontTable[number - 1];
}

// Advance width of `code` in `font`. Codes 0..31 have no entry in the font
// and count as width 0, as does every code without a loaded font.
inline uint8_t advanceOf(const FontRecord* font, uint8_t code) {
    if (!font || code < kFirstCode) return 0;
    return font->header.advance[code - kFirstCode];
}

}  // namespace quorvan::text
