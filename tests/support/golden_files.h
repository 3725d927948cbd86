// Golden files: PNG files that a program wrote, compared exactly with
// committed ones. Two indexed PNGs compare index for index and palette entry
// for palette entry; where either is RGB, colour for colour. On a mismatch the actual picture, the expected one and
// a difference picture (differences red over the dimmed actual picture) are
// written beside each other (into QUORVAN_GOLDEN_OUT when it is set), and
// the first differing pixel is named. With QUORVAN_UPDATE_GOLDEN=1 in the
// environment the actual picture replaces the golden one instead (review the
// change in the diff).
#pragma once

#include <png.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvan::testing {

struct PngPicture {
    uint32_t width = 0, height = 0;
    bool indexed = false;
    std::vector<uint8_t> pixels;                 // indices, or RGB triples
    std::vector<std::array<uint8_t, 3>> palette;  // indexed pictures: the PLTE entries

    std::array<uint8_t, 3> colourAt(size_t i) const;
};

// Reads a PNG; false with the cause in `error`.
bool readPngPicture(const std::string& path, PngPicture& picture, std::string& error);
// A PNG of any form libpng writes: its rows packed as PNG stores them and,
// for palettes, the PLTE and tRNS entries.
struct PngRows {
    uint32_t width = 0, height = 0;
    int colorType = PNG_COLOR_TYPE_RGB;
    int depth = 8;
    std::vector<uint8_t> rows;
    std::vector<png_color> palette;
    std::vector<uint8_t> alpha;
    int compressionLevel = -1;  // zlib's level; -1 keeps libpng's default
};

// Writes `picture` as a PNG file; false when it cannot.
bool writePngFile(const std::string& path, const PngRows& picture);
// Writes an RGB picture as PNG.
bool writeRgbPngFile(const std::string& path, uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);

// "" when the picture at `actualPath` equals the golden one; otherwise what
// differs, with the three pictures written into `failureDir` under `name`.
std::string compareWithGoldenFile(const std::string& actualPath, const std::string& goldenPath, const std::string& failureDir,
                              const std::string& name);

}  // namespace quorvan::testing
