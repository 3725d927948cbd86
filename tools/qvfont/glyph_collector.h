// Picks the glyph of every code 32..255 from a font: through the code page
// for Unicode fonts, by the code itself for fonts in a charset of their own.
#pragma once

#include "code_page.h"
#include "font_source.h"
#include "glyph_set.h"

namespace qvfont {

GlyphSet collectGlyphs(FontSource& source, const CodePage& codePage);

}  // namespace qvfont
