// Sprite rows in NEON registers, by the plan of the x86 forms: a row is
// blocks of 4, 8 or 16 bytes, the last block ending at the row's end and
// overlapping the one before it; every block a row needs without a loop is
// loaded before the first store, and a longer row's last block is loaded
// before its loop, so the overlap is blended from the bytes as they were.
// Width classes, settled once per sprite: under 4 bytes byte by byte, 4 to 31
// bytes two blocks of the widest width that fits, 32 to 64 four blocks of
// 16, longer rows a loop of 32-byte pairs. The rows under 16 bytes are
// those of narrow_sprite_rows.h over NEON blocks.
#include "draw/sprite_rows_neon.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

#include <cstring>
#include <type_traits>

#include "draw/narrow_sprite_rows.h"

namespace quorvan::draw {
namespace {

// A block of 4, 8 or 16 bytes. The select keeps the destination byte where
// the source byte is 0.
template <uint32_t Bytes>
struct NeonBlock {
    static constexpr uint32_t kBytes = Bytes;
    using Vector = std::conditional_t<Bytes == 16, uint8x16_t, uint8x8_t>;
    static Vector load(const uint8_t* p) {
        if constexpr (Bytes == 16) {
            return vld1q_u8(p);
        } else if constexpr (Bytes == 8) {
            return vld1_u8(p);
        } else {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return vreinterpret_u8_u32(vdup_n_u32(v));
        }
    }
    static void store(uint8_t* p, Vector v) {
        if constexpr (Bytes == 16) {
            vst1q_u8(p, v);
        } else if constexpr (Bytes == 8) {
            vst1_u8(p, v);
        } else {
            const uint32_t low = vget_lane_u32(vreinterpret_u32_u8(v), 0);
            std::memcpy(p, &low, 4);
        }
    }
    static Vector select(Vector source, Vector destination) {
        if constexpr (Bytes == 16) {
            return vbslq_u8(vceqzq_u8(source), destination, source);
        } else {
            return vbsl_u8(vceqz_u8(source), destination, source);
        }
    }
};

using Block16 = NeonBlock<16>;

// 32 to 64 bytes: two blocks of 16 at the start, two ending at the end.
inline void drawFourBlocks(uint8_t* destination, const uint8_t* source, uint32_t count) {
    const uint32_t last = count - 32;
    const uint8x16_t s0 = vld1q_u8(source), s1 = vld1q_u8(source + 16);
    const uint8x16_t s2 = vld1q_u8(source + last), s3 = vld1q_u8(source + last + 16);
    const uint8x16_t d0 = vld1q_u8(destination), d1 = vld1q_u8(destination + 16);
    const uint8x16_t d2 = vld1q_u8(destination + last), d3 = vld1q_u8(destination + last + 16);
    vst1q_u8(destination, Block16::select(s0, d0));
    vst1q_u8(destination + 16, Block16::select(s1, d1));
    vst1q_u8(destination + last, Block16::select(s2, d2));
    vst1q_u8(destination + last + 16, Block16::select(s3, d3));
}

// More than 64 bytes: pairs of blocks, then the last 32 bytes from what they
// held before the first store.
inline void drawBlocks(uint8_t* destination, const uint8_t* source, uint32_t count) {
    const uint32_t last = count - 32;
    const uint8x16_t t0 = vld1q_u8(source + last), t1 = vld1q_u8(source + last + 16);
    const uint8x16_t u0 = vld1q_u8(destination + last), u1 = vld1q_u8(destination + last + 16);
    uint32_t i = 0;
    for (; i + 32 <= count; i += 32) {
        const uint8x16_t s0 = vld1q_u8(source + i), s1 = vld1q_u8(source + i + 16);
        const uint8x16_t d0 = vld1q_u8(destination + i), d1 = vld1q_u8(destination + i + 16);
        vst1q_u8(destination + i, Block16::select(s0, d0));
        vst1q_u8(destination + i + 16, Block16::select(s1, d1));
    }
    if (i != count) {
        vst1q_u8(destination + last, Block16::select(t0, u0));
        vst1q_u8(destination + last + 16, Block16::select(t1, u1));
    }
}

enum class Rows { kFew, kTwo4, kTwo8, kTwo16, kFour, kBlocks };

// All rows of one width class, one function each, chosen once per sprite.
template <Rows Kind>
__attribute__((noinline)) void drawRowsOf(uint8_t* destination, size_t destinationStride, const uint8_t* source,
                                          size_t sourceStride, uint32_t count, uint32_t rows) {
    for (uint32_t r = 0; r < rows; ++r, destination += destinationStride, source += sourceStride) {
        if constexpr (Kind == Rows::kFew) {
            drawFewBytes(destination, source, count);
        } else if constexpr (Kind == Rows::kTwo4) {
            drawTwoBlocks<NeonBlock<4>>(destination, source, count);
        } else if constexpr (Kind == Rows::kTwo8) {
            drawTwoBlocks<NeonBlock<8>>(destination, source, count);
        } else if constexpr (Kind == Rows::kTwo16) {
            drawTwoBlocks<Block16>(destination, source, count);
        } else if constexpr (Kind == Rows::kFour) {
            drawFourBlocks(destination, source, count);
        } else {
            drawBlocks(destination, source, count);
        }
    }
}

}  // namespace

void drawRowsNeon(uint8_t* destination, size_t destinationStride, const uint8_t* source, size_t sourceStride,
                  uint32_t count, uint32_t rows) {
    void (*rowsOf)(uint8_t*, size_t, const uint8_t*, size_t, uint32_t, uint32_t) = drawRowsOf<Rows::kBlocks>;
    if (count < 4) rowsOf = drawRowsOf<Rows::kFew>;
    else if (count < 8) rowsOf = drawRowsOf<Rows::kTwo4>;
    else if (count < 16) rowsOf = drawRowsOf<Rows::kTwo8>;
    else if (count < 32) rowsOf = drawRowsOf<Rows::kTwo16>;
    else if (count <= 64) rowsOf = drawRowsOf<Rows::kFour>;
    rowsOf(destination, destinationStride, source, sourceStride, count, rows);
}

void drawRowNeon(uint8_t* destination, const uint8_t* source, uint32_t count) {
    drawRowsNeon(destination, 0, source, 0, count, 1);
}

}  // namespace quorvan::draw
#endif
