/*
 * Draws a string of 8-bit codes straight into a pixel buffer, one glyph after another, keeping to
 * the style's clip columns and the buffer's edges, and returns where the pen ends.
 */
#include "reference_text.h"

namespace qvfont {

int drawText(const PixelBuffer& target, const FontImage& font, const TextStyle& style, int x, int y, std::string_view text) {
    for (char ch : text) {
        const auto code = static_cast<uint8_t>(ch);
        const int advance = font.advance(code);
        for (int column = 0; column < advance; ++column) {
            const int px = x + column;
            if (px < style.clipX1 || px > style.clipX2 || px < 0 || px >= target.width) continue;
            for (int row = 0; row < font.cellHeight(); ++row) {
                const int py = y + row;
                if (py < 0 || py >= target.height) continue;
                const uint8_t value = font.drawnValue(code, row, column);
                uint8_t& pixel = target.pixels[static_cast<size_t>(py) * target.pitch + px];
                // Transparent pixels match no branch and leave the background as it was; blends do
                // so too under oneColor.
                if (value == kInk) pixel = style.color1;
                else if (value == kDarkBlend && !style.oneColor) pixel = style.color2;
                else if (value == kLightBlend && !style.oneColor) pixel = style.color3;
            }
        }
        // Advance 8 and gap 1 move the pen 9 columns, after the last character too.
        x += advance + style.gap;
    }
    return x;
}

}  // namespace qvfont
