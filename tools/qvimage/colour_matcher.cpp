#include "colour_matcher.h"

#include <algorithm>

namespace qvimage {

ColourMatcher::ColourMatcher(const Palette& palette, bool keepZeroFree, unsigned entries)
    : known_(size_t{1} << 18, 0) {
    quorvan::palette::splitPlanes(palette.data(), planes_);
    // Entries left out become candidates that no DAC colour comes near:
    // every real entry is nearer (a product of at most 630 against at least
    // 1920), so the scan never picks them.
    for (unsigned i = 0; i < 256; ++i) {
        if ((i == 0 && keepZeroFree) || i >= entries) planes_.red[i] = planes_.green[i] = planes_.blue[i] = 255;
    }
}

uint8_t ColourMatcher::match(quorvan::PaletteEntry colour) {
    colour = {std::min<uint8_t>(colour.red, 63), std::min<uint8_t>(colour.green, 63), std::min<uint8_t>(colour.blue, 63)};
    const size_t key = (size_t{colour.red} << 12) | (size_t{colour.green} << 6) | colour.blue;
    if (known_[key] == 0) {
        // Any weight above 0 makes the same choice for intensities 0 to 63;
        // 1 keeps every product far below the bound.
        known_[key] = static_cast<uint16_t>(quorvan::palette::scanNearest(planes_, colour, 1) + 1);
    }
    return static_cast<uint8_t>(known_[key] - 1);
}

}  // namespace qvimage
