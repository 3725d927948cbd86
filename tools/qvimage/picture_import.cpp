/*
 * Builds the block's pixels in one of two ways: matched to a given palette, or copied from an
 * indexed picture whose palette is returned along with them. For sprites, opaque pixels are first
 * kept off index 0, and a last pass over the alpha then sets the transparent ones to 0.
 */
#include "picture_import.h"

#include <algorithm>

#include "colour_matcher.h"
#include "image_error.h"

namespace qvimage {

// Colours past 256 are ignored, and entries the picture does not define stay black.
Palette paletteOf(const std::vector<quorvan::emulated::Rgb>& colours) {
    Palette palette{};
    for (size_t i = 0; i < colours.size() && i < 256; ++i) palette[i] = toDac(colours[i]);
    return palette;
}

Imported importPicture(const PngPicture& picture, const std::string& name, const ImportOptions& options) {
    Imported out;
    out.block.width = picture.width;
    out.block.height = picture.height;
    const size_t area = size_t{picture.width} * picture.height;
    out.block.pixels.resize(area);
    auto alphaAt = [&](size_t i) -> uint8_t {
        return picture.indexed ? picture.paletteAlpha[picture.indices[i]] : picture.rgba[i * 4 + 3];
    };
    auto colourAt = [&](size_t i) -> quorvan::emulated::Rgb {
        if (picture.indexed) return picture.palette[picture.indices[i]];
        return {picture.rgba[i * 4], picture.rgba[i * 4 + 1], picture.rgba[i * 4 + 2]};
    };
    if (!options.palette && !picture.indexed) {
        throw ImageError(name + ": the picture is not indexed, so its colours need a palette to be matched to "
                                "(--palette pal.bin; qvimage palette makes one)");
    }
    if (options.palette) {
        // For a sprite the matcher leaves out entry 0, so every pixel gets another index here,
        // even a transparent one, until the last loop.
        ColourMatcher matcher(*options.palette, options.sprite);
        for (size_t i = 0; i < area; ++i) out.block.pixels[i] = matcher.match(colourAt(i));
    } else {
        out.palette = paletteOf(picture.palette);
        out.block.pixels = picture.indices;
        if (options.sprite) {
            // 0 is transparent in a sprite: its opaque pixels take the
            // entry the library's scan finds nearest to entry 0's colour.
            const unsigned entries = static_cast<unsigned>(std::min<size_t>(picture.palette.size(), 256));
            // Limited to the entries the PNG defines; otherwise the black filling behind them
            // could be chosen for a dark colour.
            ColourMatcher matcher(*out.palette, true, entries);
            // With fewer than two entries this result has no meaning, but then either the check
            // below throws or no pixel asks for it.
            const uint8_t instead = matcher.match((*out.palette)[0]);
            // Entry 0's alpha is read just when a pixel uses index 0.
            const bool zeroShows = std::any_of(picture.indices.begin(), picture.indices.end(), [&](uint8_t v) {
                return v == 0 && picture.paletteAlpha[0] >= options.alphaThreshold;
            });
            if (zeroShows && entries < 2) {
                throw ImageError(name + ": the sprite's opaque pixels are colour 0, which is transparent, and the "
                                        "palette has no other entry for them");
            }
            for (size_t i = 0; i < area; ++i) {
                if (out.block.pixels[i] == 0 && alphaAt(i) >= options.alphaThreshold) {
                    out.block.pixels[i] = instead;
                    ++out.movedOffZero;
                }
            }
        }
    }
    // Must follow the colour steps, which would otherwise replace or overlook these zeros.
    for (size_t i = 0; i < area; ++i) {
        if (alphaAt(i) == 255) continue;
        if (!options.sprite) {
            // Without a sprite the pixel keeps its colour; the flag lets the caller report the
            // dropped alpha.
            out.alphaIgnored = true;
        } else if (alphaAt(i) < options.alphaThreshold) {
            out.block.pixels[i] = 0;
            ++out.transparent;
        }
    }
    return out;
}

}  // namespace qvimage
