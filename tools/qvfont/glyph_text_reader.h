// The readable glyph source of fonts drawn for this project:
//
//   qvfont-glyphs                  first line, identifies the format
//   ; a comment                    comments and blank lines are skipped
//   name QuorvanSans               font name, at most 11 characters
//   cell 16 12                     rows per glyph, rows above the baseline
//   glyph U+0041 A                 one block per character: its Unicode code
//   .##..                          point (anything after it is a note), then
//   #..#.                          one line per row, top to bottom: '#' ink,
//   ...                            '.' empty, '+' two-thirds, '-' one third
//
// A glyph's rows all have one length, which is its advance width; a glyph
// with zero columns is written as rows of '|' alone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "font_source.h"

namespace qvfont {

bool looksLikeGlyphText(const std::vector<uint8_t>& bytes);

// Parses the source; throws ConversionError naming the line of a mistake.
std::unique_ptr<FontSource> readGlyphText(const std::vector<uint8_t>& bytes);

}  // namespace qvfont
