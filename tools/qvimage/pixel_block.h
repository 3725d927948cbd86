// Image and Sprite blocks: a 16-bit little-endian width and height, then the
// pixels row by row, one palette index each. In a Sprite, 0 is transparent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvimage {

struct PixelBlock {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height
};

// The largest side a block header can hold (a 16-bit signed number).
constexpr uint32_t kLargestSide = 32767;
// PUTSPR reaches a sprite's pixels with 16-bit offsets: the whole block,
// header included, must fit in 64 KB.
constexpr uint32_t kLargestSpriteBytes = 65536;

// The block's bytes. Throws ImageError when the size does not fit the
// format (or, for a sprite, the 64 KB that PUTSPR can reach).
std::vector<uint8_t> encodeBlock(const PixelBlock& block, bool sprite);

// Reads a block, checking that its header agrees with its length; throws
// ImageError naming `name` otherwise, and for a block without pixels.
PixelBlock decodeBlock(const std::vector<uint8_t>& bytes, const std::string& name);

}  // namespace qvimage
