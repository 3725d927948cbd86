// The row word of a placed glyph, for every form of the glyph spread
// (glyph_spread.cpp, glyph_spread_neon.cpp).
#pragma once

#include <cstdint>

#include "base/little_endian.h"
#include "text/glyph_renderer.h"
#include "text/glyph_spread.h"

namespace quorvan::text {

// Row r of a placed glyph: its row word shifted and cut to the drawn columns.
template <TextColors Colors>
inline uint32_t rowWord(const PlacedGlyph& p, uint32_t r, const SpreadFont& font) {
    const uint32_t at = p.glyphStart + r * font.rowBytes;
    uint32_t word = p.inside ? loadLe32(font.glyphs + at) : clampedGlyphWord(font.glyphs, font.glyphBytes, at);
    word = (word >> p.shift) & p.keep;
    if constexpr (Colors == TextColors::kOne) word = valueOneOnly(word);
    return word;
}

}  // namespace quorvan::text
