// Blending packed text rows in NEON registers. The 16 bytes of a packed row
// in one group are 64 pixels; a table lookup copies byte j / 4 of them into
// pixel byte j, a shift by lane moves each pixel's two bits to the bottom
// and a mask keeps them, which gives the glyph value itself. A second lookup
// over the 16-byte palette gives the colours and a select keeps the screen
// where the value is 0. A row's end that is not a whole block of 16 is one
// more block ending at the row's end, its screen bytes loaded before the
// row's first store; rows of 8 to 15 pixels are two blocks of 8, shorter
// rows go pixel by pixel.
#include "text/packed_blend.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

namespace quorvan::text {
namespace {

struct ValueTables {
    uint8_t pick[4][16];  // per 16 pixels of 64: byte j / 4 of theirs
    int8_t shifts[16];    // pixel j's bits to the bottom: -2 * (j % 4)
};

constexpr ValueTables makeValueTables() {
    ValueTables t{};
    for (uint32_t q = 0; q < 4; ++q)
        for (uint32_t j = 0; j < 16; ++j) t.pick[q][j] = static_cast<uint8_t>(4 * q + j / 4);
    for (uint32_t j = 0; j < 16; ++j) t.shifts[j] = static_cast<int8_t>(-2 * static_cast<int>(j % 4));
    return t;
}
alignas(16) constexpr ValueTables kValueTables = makeValueTables();

struct Tables {
    uint8x16_t pick[4];
    int8x16_t shifts;
    uint8x16_t palette;
};

inline Tables loadTables(const uint8_t* palette) {
    Tables t;
    for (uint32_t q = 0; q < 4; ++q) t.pick[q] = vld1q_u8(kValueTables.pick[q]);
    t.shifts = vld1q_s8(kValueTables.shifts);
    t.palette = vld1q_u8(palette);
    return t;
}

// The values of the 16 pixels whose bits are bytes 4q .. 4q + 3 of `bits`.
inline uint8x16_t valuesOf(uint8x16_t bits, uint8x16_t pick, int8x16_t shifts) {
    return vandq_u8(vshlq_u8(vqtbl1q_u8(bits, pick), shifts), vdupq_n_u8(3));
}

// The values of the 16 pixels from pixel `first` of a packed row.
inline uint8x16_t valuesAt(const uint8_t* row, uint32_t first, const Tables& t) {
    const uint32_t bits = static_cast<uint32_t>(packedBits(row, first));
    return valuesOf(vreinterpretq_u8_u32(vdupq_n_u32(bits)), t.pick[0], t.shifts);
}

// Colours where the value is not 0, else the destination.
inline uint8x16_t blendValues(uint8x16_t values, uint8x16_t destination, uint8x16_t palette) {
    return vbslq_u8(vceqzq_u8(values), destination, vqtbl1q_u8(palette, values));
}

inline uint8x8_t blendValues(uint8x8_t values, uint8x8_t destination, uint8x16_t palette) {
    return vbsl_u8(vceqz_u8(values), destination, vqtbl1_u8(palette, values));
}

// A row of at least 16 pixels.
inline void blendWideRow(uint8_t* destination, const uint8_t* row, uint32_t count, const Tables& t) {
    const uint32_t last = count - 16;
    const uint8x16_t lastValues = valuesAt(row, last, t);
    const uint8x16_t lastDestination = vld1q_u8(destination + last);
    uint32_t i = 0;
    const uint8_t* group = row;
    for (; i + 64 <= count; i += 64, group += kPackedGroupBytes) {
        uint8_t* const to = destination + i;
        const uint8x16_t bits = vld1q_u8(group);
        const uint8x16_t d0 = vld1q_u8(to), d1 = vld1q_u8(to + 16), d2 = vld1q_u8(to + 32), d3 = vld1q_u8(to + 48);
        vst1q_u8(to, blendValues(valuesOf(bits, t.pick[0], t.shifts), d0, t.palette));
        vst1q_u8(to + 16, blendValues(valuesOf(bits, t.pick[1], t.shifts), d1, t.palette));
        vst1q_u8(to + 32, blendValues(valuesOf(bits, t.pick[2], t.shifts), d2, t.palette));
        vst1q_u8(to + 48, blendValues(valuesOf(bits, t.pick[3], t.shifts), d3, t.palette));
    }
    for (; i + 16 <= count; i += 16)
        vst1q_u8(destination + i, blendValues(valuesAt(row, i, t), vld1q_u8(destination + i), t.palette));
    if (i != count) vst1q_u8(destination + last, blendValues(lastValues, lastDestination, t.palette));
}

// A row of 8 to 15 pixels: a block of 8 at its start, one ending at its end.
inline void blendTwoBlocksOf8(uint8_t* destination, const uint8_t* row, uint32_t count, const Tables& t) {
    const uint32_t last = count - 8;
    const uint8x8_t v0 = vget_low_u8(valuesAt(row, 0, t)), v1 = vget_low_u8(valuesAt(row, last, t));
    const uint8x8_t d0 = vld1_u8(destination), d1 = vld1_u8(destination + last);
    vst1_u8(destination, blendValues(v0, d0, t.palette));
    vst1_u8(destination + last, blendValues(v1, d1, t.palette));
}

enum class Rows { kFew, kTwo8, kWide };

// The rows of one width class, the last first.
template <Rows Kind>
__attribute__((noinline)) void blendRowsOf(uint8_t* destination, size_t destinationStride, const uint8_t* tile,
                                           uint32_t rows, uint32_t count, const uint8_t* palette) {
    const Tables t = loadTables(palette);
    for (uint32_t k = rows; k-- > 0;) {
        uint8_t* const to = destination + k * destinationStride;
        const uint8_t* const row = tile + packedRowOffset(k);
        if constexpr (Kind == Rows::kWide) {
            blendWideRow(to, row, count, t);
        } else if constexpr (Kind == Rows::kTwo8) {
            blendTwoBlocksOf8(to, row, count, t);
        } else {
            blendFewPixels(to, row, count, palette);
        }
    }
}

}  // namespace

void blendPackedNeon(uint8_t* destination, size_t destinationStride, const uint8_t* tile, uint32_t rows,
                     uint32_t count, const uint8_t* palette) {
    PackedBlendFunction rowsOf = blendRowsOf<Rows::kFew>;
    if (count >= 16) rowsOf = blendRowsOf<Rows::kWide>;
    else if (count >= 8) rowsOf = blendRowsOf<Rows::kTwo8>;
    rowsOf(destination, destinationStride, tile, rows, count, palette);
}

}  // namespace quorvan::text
#endif
