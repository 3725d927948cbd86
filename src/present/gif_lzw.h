// The LZW compression of a GIF image's pixels, the part of writing a frame
// that costs the time.
//
// The code stream is the plain one: a clear code first, codes one bit wider
// than the pixels at the start and up to 12 bits as the table grows, a clear
// code and a fresh table when the next code would be 4095, the end code
// last. That is the moment giflib's own encoder clears its table, so for
// every picture the bytes are exactly those that giflib's EGifPutLine writes,
// and the files exactly as small; they are only found faster:
//
// - the table is a direct array of 256 x 4096 children, one load for each
//   pixel, in a row for each pixel, so that a picture of a few colours
//   keeps to a few rows; a fresh table leaves the old children in place and
//   only forgets which codes are made;
// - a run of one index is matched in one step against the codes made so far
//   for runs of that index, instead of one pixel at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace quorvan::present {

class GifLzwEncoder {
public:
    GifLzwEncoder();
    ~GifLzwEncoder();
    GifLzwEncoder(const GifLzwEncoder&) = delete;
    GifLzwEncoder& operator=(const GifLzwEncoder&) = delete;

    // The image data of `pixels` in a GIF whose code size is `codeSize`
    // (2 to 8, the byte before the image data; outside that range it is
    // taken as the nearest of them): sub-blocks of up to 255 bytes, each
    // after its length, then the empty block that ends the image. Pixels are
    // taken modulo 1 << codeSize, as giflib does. The bytes stay valid until
    // the next call.
    std::span<const uint8_t> encode(std::span<const uint8_t> pixels, int codeSize);

    static constexpr int kMinCodeSize = 2;
    static constexpr int kMaxCodeSize = 8;

private:
    // The codes alone, without the sub-block lengths: up to
    // maxCodeBytes(pixels.size()) bytes into `out`. Returns how many.
    size_t compress(std::span<const uint8_t> pixels, int codeSize, uint8_t* out);
    static size_t maxCodeBytes(size_t pixelCount);

    // child_[pixel * stride + code]: the code of `code`'s string followed by
    // `pixel`, if slotOf_ of that code names this slot; anything else is
    // left over from an earlier table. So a fresh table costs no more than
    // emptying slotOf_.
    std::unique_ptr<uint16_t[]> child_;
    std::unique_ptr<uint32_t[]> slotOf_;
    // runCode_[length << 8 | pixel]: the code of `pixel` repeated `length`
    // times, for 2 <= length <= longestRun_[pixel]; a run of one is the
    // pixel's own code.
    std::unique_ptr<uint16_t[]> runCode_;
    uint16_t longestRun_[256] = {};
    // runPixel_[code]: the pixel that `code`'s string repeats, or none.
    uint16_t runPixel_[4096] = {};
    std::vector<uint8_t> codes_;
    std::vector<uint8_t> blocks_;
};

}  // namespace quorvan::present
