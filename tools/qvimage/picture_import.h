// PNG pictures to Image and Sprite blocks, blocks back to PNG pictures, and
// palettes chosen for pictures.
#pragma once

#include <optional>
#include <string>

#include "palette_file.h"
#include "pixel_block.h"
#include "png_input.h"

namespace qvimage {

struct ImportOptions {
    bool sprite = false;
    std::optional<Palette> palette;  // match every colour to it
    unsigned alphaThreshold = 128;   // sprites: pixels of less alpha become 0
};

struct Imported {
    PixelBlock block;
    std::optional<Palette> palette;  // the picture's own palette, when its indices were kept
    size_t movedOffZero = 0;         // opaque pixels of index 0 given the nearest other entry
    size_t transparent = 0;          // sprite pixels that became 0
    bool alphaIgnored = false;       // an image of a picture with transparent pixels
};

// With a palette every pixel's colour is matched to it by the library's
// scan, entry 0 left free in sprites. Without one an indexed picture keeps
// its indices and its palette (in DAC intensities); a sprite's opaque
// pixels of index 0 then take the nearest other entry. Throws ImageError
// for a picture that is not indexed and no palette.
Imported importPicture(const PngPicture& picture, const std::string& name, const ImportOptions& options);

// The DAC intensities of an 8-bit palette, 256 entries (zeros past its end).
Palette paletteOf(const std::vector<quorvan::emulated::Rgb>& colours);

}  // namespace qvimage
