// The pixels of one GIF image, written through giflib with the project's own
// LZW encoder: the call that follows EGifPutImageDesc in place of
// EGifPutLine. giflib still writes every byte of the file, so its state
// stays that of an image written whole.
#pragma once

#include <cstdint>
#include <span>

struct GifFileType;

namespace quorvan::present {

class GifLzwEncoder;

// Compresses `pixels` (the image's width * height indices, line by line) at
// the code size that EGifPutImageDesc has written for the image's colour
// table, and writes them as its image data. False with gif->Error set when
// that failed.
bool putGifPixels(GifFileType* gif, GifLzwEncoder& encoder, std::span<const uint8_t> pixels);

}  // namespace quorvan::present
