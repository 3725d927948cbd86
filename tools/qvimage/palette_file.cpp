/*
 * Converts palettes to and from their file bytes, and colours between 6-bit DAC intensities and
 * 8-bit components. decodePalette refuses intensities above 63, the range that fromDac relies on;
 * the colour overloads apply the component versions three times.
 */
#include "palette_file.h"

#include <cstdlib>

#include "image_error.h"

namespace qvimage {

Palette decodePalette(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.size() != 768) {
        throw ImageError(name + ": a palette file holds 768 bytes (256 entries of red, green, blue), this one " +
                         std::to_string(bytes.size()));
    }
    Palette palette;
    for (size_t i = 0; i < 256; ++i) {
        for (size_t c = 0; c < 3; ++c) {
            if (bytes[i * 3 + c] > 63) {
                throw ImageError(name + ": entry " + std::to_string(i) + " has the intensity " +
                                 std::to_string(bytes[i * 3 + c]) + "; the DAC takes 0 to 63");
            }
        }
        palette[i] = {bytes[i * 3], bytes[i * 3 + 1], bytes[i * 3 + 2]};
    }
    return palette;
}

// Writes the entries unchecked, so they must already be within 0 to 63 for decodePalette to accept
// the file again.
std::vector<uint8_t> encodePalette(const Palette& palette) {
    std::vector<uint8_t> out;
    out.reserve(768);
    for (const auto& e : palette) {
        out.push_back(e.red);
        out.push_back(e.green);
        out.push_back(e.blue);
    }
    return out;
}

// The top two bits are repeated at the bottom so that the full range is reached: 63 gives 252 | 3
// = 255.
uint8_t fromDac(uint8_t intensity) { return static_cast<uint8_t>((intensity << 2) | (intensity >> 4)); }

uint8_t toDac(uint8_t component) {
    // Built on the first call and then looked up.
    static const std::array<uint8_t, 256> table = [] {
        std::array<uint8_t, 256> t{};
        for (int v = 0; v < 256; ++v) {
            int best = 0;
            for (int i = 1; i < 64; ++i) {
                // The strict comparison keeps the lower intensity on a tie: 2 is as far from 0 as
                // from 4, so it gives 0.
                if (std::abs(fromDac(uint8_t(i)) - v) < std::abs(fromDac(uint8_t(best)) - v)) best = i;
            }
            t[v] = uint8_t(best);
        }
        return t;
    }();
    return table[component];
}

quorvan::PaletteEntry toDac(quorvan::emulated::Rgb c) { return {toDac(c.red), toDac(c.green), toDac(c.blue)}; }

quorvan::emulated::Rgb fromDac(quorvan::PaletteEntry e) { return {fromDac(e.red), fromDac(e.green), fromDac(e.blue)}; }

}  // namespace qvimage
