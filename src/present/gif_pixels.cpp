#include "present/gif_pixels.h"

#include <gif_lib.h>

#include <algorithm>

#include "present/gif_lzw.h"

namespace quorvan::present {

int gifCodeSize(const GifFileType* gif) {
    const ColorMapObject* map = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
    return map ? std::max(GifLzwEncoder::kMinCodeSize, map->BitsPerPixel) : 0;
}

bool putGifImageData(GifFileType* gif, std::span<const uint8_t> data) {
    // Sub-blocks one by one, each behind its length; giflib writes the empty
    // block that ends them itself, which also marks the image complete.
    const uint8_t* block = data.data();
    for (bool first = true; block[0] != 0; first = false, block += block[0] + 1) {
        // The code size argument is not written: EGifPutImageDesc wrote it.
        if ((first ? EGifPutCode(gif, 0, block) : EGifPutCodeNext(gif, block)) == GIF_ERROR) return false;
    }
    return EGifPutCodeNext(gif, nullptr) != GIF_ERROR;
}

bool putGifPixels(GifFileType* gif, GifLzwEncoder& encoder, std::span<const uint8_t> pixels) {
    const int codeSize = gifCodeSize(gif);
    if (codeSize == 0) {
        gif->Error = E_GIF_ERR_NO_COLOR_MAP;
        return false;
    }
    return putGifImageData(gif, encoder.encode(pixels, codeSize));
}

}  // namespace quorvan::present
