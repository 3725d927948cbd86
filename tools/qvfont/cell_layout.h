// Places the glyphs of a glyph set into one cell on one baseline and writes
// them as 2-bit pixels.
//
// The baseline lies below the highest ink of all glyphs (fonts on a fixed
// cell keep that cell whole); negative left bearings shift the whole font
// right, so that every glyph keeps its place relative to the others.
#pragma once

#include <string>

#include "font_image.h"
#include "glyph_set.h"

namespace qvfont {

struct LayoutOptions {
    std::string name;   // empty: the font's own name (cut to 11 characters)
    bool cut = false;   // cut what does not fit instead of refusing
};

// Where the layout put things, for messages and tests.
struct CellPlacement {
    int ascent = 0;      // cell rows above the baseline
    int shift = 0;       // columns added to every left bearing
    int missing = 0;     // codes without a glyph (drawn empty, advance 0)
};

// Throws ConversionError for a glyph wider than 16 columns or a cell that
// 255 bytes per glyph cannot hold, unless `cut` is set.
FontImage layoutFont(const GlyphSet& set, const LayoutOptions& options, CellPlacement* placement = nullptr);

}  // namespace qvfont
