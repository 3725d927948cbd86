/*
 * Converts between a PixelBlock and its stored bytes, a four-byte header followed by the pixels.
 * Encoding checks the sides and the sprite limit before it allocates anything. Decoding accepts
 * only a length that matches the header exactly, and applies no sprite limit, since the bytes do
 * not say which kind of block they are.
 */
#include "pixel_block.h"

#include <algorithm>

#include "base/little_endian.h"
#include "image_error.h"

namespace qvimage {

std::vector<uint8_t> encodeBlock(const PixelBlock& block, bool sprite) {
    const std::string size = std::to_string(block.width) + " x " + std::to_string(block.height);
    if (block.width < 1 || block.height < 1 || block.width > kLargestSide || block.height > kLargestSide) {
        throw ImageError("a picture of " + size + " does not fit a block (1 to 32767 pixels a side)");
    }
    const uint64_t bytes = 4 + uint64_t{block.width} * block.height;
    // The header counts: 256 x 255 takes 65284 bytes and passes, 256 x 256 takes 65540 and is
    // refused.
    if (sprite && bytes > kLargestSpriteBytes) {
        throw ImageError("a sprite of " + size + " takes " + std::to_string(bytes) +
                         " bytes, more than the 65536 that PUTSPR reaches; import it as an image or make it smaller");
    }
    std::vector<uint8_t> out(static_cast<size_t>(bytes));
    quorvan::storeLe16(out.data(), static_cast<uint16_t>(block.width));
    quorvan::storeLe16(out.data() + 2, static_cast<uint16_t>(block.height));
    // Guards the copy below from reading past the end; surplus pixels are left out.
    if (block.pixels.size() < bytes - 4) throw ImageError("the picture has fewer pixels than its size");
    std::copy_n(block.pixels.begin(), bytes - 4, out.begin() + 4);
    return out;
}

PixelBlock decodeBlock(const std::vector<uint8_t>& bytes, const std::string& name) {
    if (bytes.size() < 4) {
        throw ImageError(name + ": " + std::to_string(bytes.size()) + " bytes are too few for a block (4-byte header, then the pixels)");
    }
    // Read as signed, a stored 0xFFFF becomes -1 and is refused below, so accepted sides are 1 to
    // 32767.
    const auto width = static_cast<int16_t>(quorvan::loadLe16(bytes.data()));
    const auto height = static_cast<int16_t>(quorvan::loadLe16(bytes.data() + 2));
    if (width < 1 || height < 1) {
        throw ImageError(name + ": the block is " + std::to_string(width) + " x " + std::to_string(height) +
                         " and holds no pixels");
    }
    const uint64_t expected = 4 + uint64_t(width) * uint64_t(height);
    // A 3 x 2 block must have exactly 10 bytes; 9 and 11 are both refused.
    if (bytes.size() != expected) {
        throw ImageError(name + ": the header says " + std::to_string(width) + " x " + std::to_string(height) + " (" +
                         std::to_string(expected) + " bytes) but the file holds " + std::to_string(bytes.size()) +
                         " bytes");
    }
    PixelBlock block;
    block.width = static_cast<uint32_t>(width);
    block.height = static_cast<uint32_t>(height);
    block.pixels.assign(bytes.begin() + 4, bytes.end());
    return block;
}

}  // namespace qvimage
