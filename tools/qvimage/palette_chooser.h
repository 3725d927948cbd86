// Choosing a palette for a picture, over the colours the DAC can show:
// median cut (the box of colours with the largest squared error is cut
// across its most spread component, where the two halves keep the least
// error), then rounds of refinement in which every colour goes to its
// nearest entry by the library's own scan and every entry moves to the mean
// of its colours, while the squared error as the monitor shows it falls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "base/palette_entry.h"

namespace qvimage {

// How often each DAC colour occurs: 2^18 counts, red in the top six bits.
class ColourCounts {
public:
    ColourCounts() : counts_(size_t{1} << 18, 0) {}
    void add(quorvan::PaletteEntry c, uint32_t n = 1) { counts_[key(c)] += n; }
    static size_t key(quorvan::PaletteEntry c) { return (size_t{c.red} << 12) | (size_t{c.green} << 6) | c.blue; }
    const std::vector<uint64_t>& counts() const { return counts_; }

private:
    std::vector<uint64_t> counts_;
};

// At most `count` (1 to 256) colours, darkest first; fewer when the picture
// has fewer. Every colour of the picture comes out exactly when it has at
// most `count`.
std::vector<quorvan::PaletteEntry> choosePalette(const ColourCounts& colours, unsigned count);

// The mean distance, as the library's scan measures it, from each pixel to
// the entry it is matched to.
double meanMatchDistance(const ColourCounts& colours, const std::vector<quorvan::PaletteEntry>& palette);

}  // namespace qvimage
