// The independent renderer: FreeType draws a font's strings straight from
// the original file onto a canvas, with the placement rules of the
// converted font: one baseline below the highest ink of codes 32..255; a
// glyph whose ink starts left of its pen moves right by that much; each
// glyph advances by the larger of its advance and its ink's right edge, plus
// what it moved. So every pixel of ink that FreeType renders is on the
// canvas, and no two glyphs share a column.
#pragma once

#include <string>
#include <vector>

#include "qvfont/text_canvas.h"

namespace quorvan::testing {

struct OracleFont {
    std::string path;
    int pixelSize = 0;       // outline fonts; bitmap fonts use their first strike
    bool antiAlias = false;  // outline fonts: coverage in three levels, else mono
    // Empty: codes are keys of the font's own charmap (Latin-1 for ISO8859-1
    // fonts). Otherwise the iconv charset whose characters the codes stand for.
    std::string codePage;
};

// Ink shows in kInkColor; anti-aliased blends of two thirds and one third in
// kDarkColor and kLightColor, the colours drawThreeColour gives them. A code
// without a glyph draws nothing and advances 0.
Canvas renderWithFreeType(const OracleFont& font, const std::vector<TextRun>& runs, int gap);

// A bitmap font's first strike, codes as keys of its charmap.
Canvas renderWithFreeType(const std::string& fontPath, const std::vector<TextRun>& runs, int gap);

// Pixels of ink (any colour but the background) in a canvas.
int inkPixels(const Canvas& canvas);

}  // namespace quorvan::testing
