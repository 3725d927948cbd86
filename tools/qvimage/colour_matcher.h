// Colours to palette indices with the library's own nearest-colour scan (the
// weighting of CALCPAL and SETUSERPAL: 3 |dR| + 5 |dG| + 2 |dB| over DAC
// intensities, the lowest index on a tie), so that a picture imported here
// looks as the library would draw its colours.
#pragma once

#include <cstdint>
#include <vector>

#include "palette/nearest_scan.h"
#include "palette_file.h"

namespace qvimage {

class ColourMatcher {
public:
    // With `keepZeroFree` entry 0 is never chosen: it is a sprite's
    // transparent colour. Entries from `entries` on are never chosen either.
    ColourMatcher(const Palette& palette, bool keepZeroFree, unsigned entries = 256);

    // The index for a colour of DAC intensities 0 to 63.
    uint8_t match(quorvan::PaletteEntry colour);
    // The index for an 8-bit colour, through the DAC intensity it is nearest.
    uint8_t match(quorvan::emulated::Rgb colour) { return match(toDac(colour)); }

private:
    quorvan::palette::CandidatePlanes planes_;
    // Each of the 2^18 DAC colours is scanned once: the index + 1, 0 until then.
    std::vector<uint16_t> known_;
};

}  // namespace qvimage
