#include "present/gif_pixels.h"

#include <gif_lib.h>

#include <algorithm>

#include "present/gif_lzw.h"

namespace quorvan::present {

bool putGifPixels(GifFileType* gif, GifLzwEncoder& encoder, std::span<const uint8_t> pixels) {
    // The code size giflib wrote after the image descriptor: that of the
    // local table, else the global one, and never below 2.
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    if (!map) {
        gif->Error = E_GIF_ERR_NO_COLOR_MAP;
        return false;
    }
    const int codeSize = std::max(GifLzwEncoder::kMinCodeSize, map->BitsPerPixel);
    // Sub-blocks one by one, each behind its length; giflib writes the empty
    // block that ends them itself, which also marks the image complete.
    const std::span<const uint8_t> data = encoder.encode(pixels, codeSize);
    const uint8_t* block = data.data();
    for (bool first = true; block[0] != 0; first = false, block += block[0] + 1) {
        if ((first ? EGifPutCode(gif, codeSize, block) : EGifPutCodeNext(gif, block)) == GIF_ERROR) return false;
    }
    return EGifPutCodeNext(gif, nullptr) != GIF_ERROR;
}

}  // namespace quorvan::present
