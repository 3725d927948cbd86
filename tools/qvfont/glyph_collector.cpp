/*
 * Fills slot i with the glyph for code 32 + i; a Unicode font is asked for the code's own
 * character first, and for its fallback only when that gave no glyph.
 */
#include "glyph_collector.h"

namespace qvfont {

GlyphSet collectGlyphs(FontSource& source, const CodePage& codePage) {
    GlyphSet set;
    set.name = source.name();
    set.fixedCell = source.fixedCell();
    for (int i = 0; i < kCodeCount; ++i) {
        const auto code = static_cast<uint8_t>(kFirstCode + i);
        if (!source.unicodeKeys()) {
            set.glyphs[i] = source.glyph(code);
            continue;
        }
        if (auto u = codePage.unicodeOf(code)) set.glyphs[i] = source.glyph(*u);
        if (!set.glyphs[i]) {
            if (auto u = codePage.fallbackOf(code)) set.glyphs[i] = source.glyph(*u);
        }
    }
    return set;
}

}  // namespace qvfont
