#include "present/gif_lzw.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quorvan::present {

namespace {

// The helpers of the compression loop stay inline, so that its state stays
// in registers.
#if defined(__GNUC__)
#define LZW_INLINE __attribute__((always_inline))
#else
#define LZW_INLINE
#endif

// Codes are at most 12 bits wide.
constexpr uint32_t kCodeCount = 4096;
// The table starts afresh when the next code would be this one, where
// giflib's encoder starts afresh.
constexpr uint32_t kFreshTableAt = kCodeCount - 1;
// The children of one pixel lie a little more than 8 KiB apart from those of
// the next: a power of two would put the children of every pixel's first
// codes into the same few cache sets.
constexpr uint32_t kPixelStride = kCodeCount + 64;
constexpr size_t kChildSlots = size_t{kPixelStride} * 256;
constexpr size_t kRunSlots = size_t{kCodeCount} * 256;
// slotOf_ of a code that the table does not hold.
constexpr uint32_t kNoSlot = 0xFFFFFFFF;
// runPixel_ of a code whose string is not one pixel repeated.
constexpr uint16_t kNoRun = 0xFFFF;
// Runs shorter than this go through the table: in dithered areas they are
// common, and cheaper there than a guess that fails.
constexpr size_t kShortRun = 4;  // pixels after the first, read as one word
constexpr uint32_t kEveryByte32 = 0x01010101;

uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

uint32_t load32(const uint8_t* p) {
    uint32_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// How many of the `count` pixels from `p` on equal `pixel` in the bits of
// `mask`, eight at a time.
size_t runLength(const uint8_t* p, size_t count, uint8_t pixel, uint8_t mask) {
    constexpr uint64_t kEveryByte = 0x0101010101010101;
    const uint64_t wanted = kEveryByte * pixel, kept = kEveryByte * mask;
    size_t i = 0;
    for (; i + 8 <= count; i += 8) {
        const uint64_t differ = (load64(p + i) ^ wanted) & kept;
        if (differ != 0) {
            const int firstBit = std::endian::native == std::endian::little ? std::countr_zero(differ)
                                                                               : std::countl_zero(differ);
            return i + static_cast<size_t>(firstBit / 8);
        }
    }
    while (i < count && ((p[i] ^ pixel) & mask) == 0) ++i;
    return i;
}

// Codes packed from the lowest bit of each byte on. Each code stores eight
// bytes and keeps the whole ones, so the buffer needs seven bytes to spare.
class CodeWriter {
public:
    explicit CodeWriter(uint8_t* out) : out_(out) {}
    void put(uint32_t code, uint32_t width) {
        pending_ |= uint64_t{code} << bits_;
        bits_ += width;
        if constexpr (std::endian::native == std::endian::little) {
            std::memcpy(out_, &pending_, sizeof pending_);
        } else {
            for (unsigned k = 0; k < 8; ++k) out_[k] = static_cast<uint8_t>(pending_ >> (8 * k));
        }
        out_ += bits_ / 8;
        pending_ >>= bits_ & ~7u;
        bits_ &= 7;
    }
    uint8_t* finish() {
        if (bits_ > 0) *out_++ = static_cast<uint8_t>(pending_);
        bits_ = 0;
        return out_;
    }

private:
    uint8_t* out_;
    uint64_t pending_ = 0;
    uint32_t bits_ = 0;
};

}  // namespace

GifLzwEncoder::GifLzwEncoder()
    : child_(new uint16_t[kChildSlots]()),
      slotOf_(new uint32_t[kCodeCount]),
      runCode_(new uint16_t[kRunSlots]) {}

GifLzwEncoder::~GifLzwEncoder() = default;

size_t GifLzwEncoder::maxCodeBytes(size_t pixelCount) {
    // At most one code a pixel, a clear code every few thousand, the first
    // clear code and the end code; 12 bits each, and the writer's spare
    // bytes. A count too large for that is too large for any buffer.
    if (pixelCount > (SIZE_MAX - 64) / 2) return SIZE_MAX;
    const size_t codes = pixelCount + pixelCount / 2048 + 4;
    return codes / 2 * 3 + 16;
}

size_t GifLzwEncoder::compress(std::span<const uint8_t> pixels, int codeSize, uint8_t* out) {
    codeSize = std::clamp(codeSize, kMinCodeSize, kMaxCodeSize);
    const uint32_t clearCode = 1u << codeSize, endCode = clearCode + 1;
    const uint8_t mask = static_cast<uint8_t>(clearCode - 1);
    const uint32_t firstWidth = static_cast<uint32_t>(codeSize) + 1;
    const uint32_t fourMasks = mask * kEveryByte32;

    // Locals, so that the compiler keeps them in registers across the
    // stores into the tables and the output.
    uint16_t* const child = child_.get();
    uint32_t* const slotOf = slotOf_.get();
    uint16_t* const runCode = runCode_.get();
    uint16_t* const longestRun = longestRun_;
    uint16_t* const runPixel = runPixel_;
    uint32_t nextCode = 0, width = 0, widerAt = 0;
    CodeWriter writer(out);

    const auto freshTable = [&]() LZW_INLINE {
        std::fill(slotOf, slotOf + kCodeCount, kNoSlot);
        std::fill(longestRun, longestRun + clearCode, uint16_t{1});
        nextCode = endCode + 1;
        width = firstWidth;
        widerAt = 1u << width;
    };
    // Writes `code`, whose string is followed by `pixel`, and gives that
    // longer string the next code; when the table is full it starts afresh
    // instead, behind a clear code.
    const auto emit = [&](uint32_t code, uint32_t pixel) LZW_INLINE {
        writer.put(code, width);
        if (nextCode >= widerAt) {
            ++width;
            widerAt <<= 1;
        }
        if (nextCode == kFreshTableAt) {
            writer.put(clearCode, width);
            freshTable();
            return;
        }
        const uint32_t slot = pixel * kPixelStride + code;
        child[slot] = static_cast<uint16_t>(nextCode);
        slotOf[nextCode] = slot;
        // A run one longer than the longest so far.
        if (runPixel[code] == pixel) {
            const uint32_t length = ++longestRun[pixel];
            runCode[length << 8 | pixel] = static_cast<uint16_t>(nextCode);
            runPixel[nextCode] = static_cast<uint16_t>(pixel);
        } else {
            runPixel[nextCode] = kNoRun;
        }
        ++nextCode;
    };

    freshTable();
    for (uint32_t pixel = 0; pixel < clearCode; ++pixel) {
        runPixel[pixel] = static_cast<uint16_t>(pixel);
        runCode[1u << 8 | pixel] = static_cast<uint16_t>(pixel);
    }
    writer.put(clearCode, width);
    const uint8_t* const p = pixels.data();
    const size_t count = pixels.size();
    if (count > 0) {
        uint32_t current = p[0] & mask;
        size_t i = 1;
        while (true) {
            // `current` is one pixel here, the one before i. Where a run of
            // it follows, the run is matched against the run codes made so
            // far: the longest that fits, and a new one each time the run
            // outgrows them. Short runs are left to the table.
            if (i + kShortRun <= count && ((load32(p + i - 1) ^ load32(p + i)) & fourMasks) == 0) {
                const uint32_t pixel = current;
                size_t left = runLength(p + i, count - i, static_cast<uint8_t>(pixel), mask);
                size_t have = 1;
                while (have + left > longestRun[pixel]) {
                    const uint32_t longest = longestRun[pixel];
                    const size_t step = longest - have + 1;
                    i += step;
                    left -= step;
                    emit(runCode[longest << 8 | pixel], pixel);
                    have = 1;
                }
                have += left;
                i += left;
                current = runCode[have << 8 | pixel];
            }
            // Then the table, one pixel at a time, up to the first string it
            // does not hold.
            while (i < count) {
                const uint32_t pixel = p[i++] & mask;
                const uint32_t slot = pixel * kPixelStride + current;
                const uint32_t found = child[slot];
                if (slotOf[found] != slot) {
                    emit(current, pixel);
                    current = pixel;
                    break;
                }
                current = found;
            }
            if (i >= count) break;
        }
        writer.put(current, width);
        if (nextCode >= widerAt) ++width;
    }
    writer.put(endCode, width);
    return static_cast<size_t>(writer.finish() - out);
}

std::span<const uint8_t> GifLzwEncoder::encode(std::span<const uint8_t> pixels, int codeSize) {
    codes_.resize(maxCodeBytes(pixels.size()));
    const size_t length = compress(pixels, codeSize, codes_.data());
    blocks_.resize(length + (length + 254) / 255 + 1);
    uint8_t* out = blocks_.data();
    for (size_t at = 0; at < length; at += 255) {
        const size_t part = std::min<size_t>(255, length - at);
        *out++ = static_cast<uint8_t>(part);
        std::memcpy(out, codes_.data() + at, part);
        out += part;
    }
    *out++ = 0;
    return {blocks_.data(), static_cast<size_t>(out - blocks_.data())};
}

}  // namespace quorvan::present
