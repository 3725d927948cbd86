// Places the glyphs of a glyph set into one cell on one baseline and writes
// them as 2-bit pixels, keeping every pixel of ink.
//
// The baseline lies below the highest ink of all glyphs (fonts on a fixed
// cell keep that cell whole). Text draws a glyph's columns from its pen
// position up to its advance, so ink must lie there: a glyph whose ink
// starts left of the pen moves right by that much, and a glyph whose ink
// (after the move) reaches past its advance gets a wider advance. The cell
// is as wide as the widest ink needs, up to what the format holds.
#pragma once

#include <string>
#include <vector>

#include "font_image.h"
#include "glyph_set.h"

namespace qvfont {

struct LayoutOptions {
    std::string name;   // empty: the font's own name (cut to 11 characters)
    bool cut = false;   // cut the ink that the format cannot hold instead of refusing
};

// A glyph placed differently from its source so that its ink shows.
struct GlyphAdjustment {
    int code = 0;
    int movedRight = 0;  // columns the ink moved right, away from the left of the pen
    int oldAdvance = 0, newAdvance = 0;
};

// Ink that --cut dropped from one glyph.
struct InkCut {
    int code = 0;
    int pixels = 0;
};

// Where the layout put things, for the report and the tests.
struct CellPlacement {
    int ascent = 0;    // cell rows above the baseline
    int missing = 0;   // codes without a glyph (drawn empty, advance 0)
    std::vector<GlyphAdjustment> adjusted;  // in code order
    std::vector<InkCut> cut;                // in code order; empty unless --cut had to cut
};

// Throws ConversionError for ink that the format cannot hold (a cell wider
// than 252 columns, more than 255 bytes per glyph, an advance above 255),
// unless `cut` is set.
FontImage layoutFont(const GlyphSet& set, const LayoutOptions& options, CellPlacement* placement = nullptr);

// The report lines of a placement: what moved, what widened, what was cut.
std::vector<std::string> describePlacement(const CellPlacement& placement);

}  // namespace qvfont
