// The pixels of one GIF image, written through giflib with the project's own
// LZW encoder: the calls that follow EGifPutImageDesc in place of
// EGifPutLine. giflib still writes every byte of the file, so its state
// stays that of an image written whole.
#pragma once

#include <cstdint>
#include <span>

struct GifFileType;

namespace quorvan::present {

class GifLzwEncoder;

// The code size that EGifPutImageDesc has written for the image just begun:
// that of its own colour table, else the global one, and never below 2. 0
// when there is no table.
int gifCodeSize(const GifFileType* gif);

// Writes `data`, image data as GifLzwEncoder::encode gives it at that code
// size, as the image's. False with gif->Error set when that failed.
bool putGifImageData(GifFileType* gif, std::span<const uint8_t> data);

// Both: compresses `pixels` (the image's width * height indices, line by
// line) and writes them.
bool putGifPixels(GifFileType* gif, GifLzwEncoder& encoder, std::span<const uint8_t> pixels);

}  // namespace quorvan::present
