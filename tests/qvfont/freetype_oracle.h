// The independent renderer: FreeType draws a bitmap font's strings straight
// from the original file into 1-bit pixels on a canvas, with the placement
// rules of the converted font: one baseline below the highest ink of codes
// 32..255, the whole font shifted right by its most negative left bearing,
// each glyph showing the columns of its advance (at most 16).
#pragma once

#include <string>
#include <vector>

#include "qvfont/text_canvas.h"

namespace quorvan::testing {

// Codes are looked up in the font's own charmap (Latin-1 for ISO8859-1
// fonts). A code without a glyph draws nothing and advances 0.
Canvas renderWithFreeType(const std::string& fontPath, const std::vector<TextRun>& runs, int gap);

}  // namespace quorvan::testing
