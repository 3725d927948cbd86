// Reading any PNG that libpng reads: indexed pictures keep their indices and
// palette (with the alpha of each entry); grey, RGB and RGBA pictures of any
// bit depth come as 8-bit RGBA.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/emulated/rgb.h"

namespace qvimage {

struct PngPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    bool indexed = false;
    // Indexed pictures: one index a pixel, the palette and each entry's alpha.
    std::vector<uint8_t> indices;
    std::vector<quorvan::emulated::Rgb> palette;
    std::vector<uint8_t> paletteAlpha;  // as many as palette entries; 255 where tRNS says nothing
    // Other pictures: red, green, blue, alpha a pixel.
    std::vector<uint8_t> rgba;
};

// Throws ImageError naming `path` when the file is not a complete PNG, or
// is larger than a block can hold.
PngPicture readPng(const std::string& path);

}  // namespace qvimage
