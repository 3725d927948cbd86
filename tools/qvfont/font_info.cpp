/*
 * Formats a text block for each parsed font: a line of geometry, the range of its advance widths,
 * and a table of them with 16 codes to a row. An empty list gives an empty string.
 */
#include "font_info.h"

#include <algorithm>
#include <cstdio>

namespace qvfont {

std::string describeFonts(const std::vector<ParsedFont>& fonts) {
    std::string out;
    // Shared by all the lines; snprintf cuts a longer one instead of writing past the end.
    char line[160];
    for (size_t n = 0; n < fonts.size(); ++n) {
        const FontImage& f = fonts[n].image;
        std::snprintf(line, sizeof line,
                      "font %zu at byte position %zu: name \"%s\", cell %d x %d, %d bytes per row, %d bytes per glyph, %zu bytes\n",
                      n + 1, fonts[n].position, f.name().c_str(), f.cellWidth(), f.cellHeight(), f.rowBytes(),
                      f.bytesPerGlyph(), f.byteSize());
        out += line;
        // Starting at the opposite ends of the byte range lets the first advance set both.
        int lo = 255, hi = 0;
        for (int c = 32; c < 256; ++c) {
            lo = std::min(lo, f.advance(static_cast<uint8_t>(c)));
            hi = std::max(hi, f.advance(static_cast<uint8_t>(c)));
        }
        std::snprintf(line, sizeof line, "  advance widths %d to %d%s\n", lo, hi, lo == hi ? " (fixed)" : "");
        out += line;
        // Fourteen rows cover 20h to FFh, so c + i ends at 255.
        for (int c = 32; c < 256; c += 16) {
            std::snprintf(line, sizeof line, "  %02Xh:", c);
            out += line;
            for (int i = 0; i < 16; ++i) {
                std::snprintf(line, sizeof line, " %3d", f.advance(static_cast<uint8_t>(c + i)));
                out += line;
            }
            out += '\n';
        }
    }
    return out;
}

}  // namespace qvfont
