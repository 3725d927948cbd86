// Glyph spreading in NEON registers. A row word becomes its 16 value bytes
// in three steps: a table lookup copies byte j / 4 of the word into value
// byte j, a shift by lane moves column j's two bits to the bottom, a mask
// keeps them; every byte is the glyph value itself, as the portable form
// writes it. Glyphs whose rows lie at most 4 bytes apart take four rows at
// once: one load of 16 bytes, one lookup gathers the four row words, one
// shift and cut for all four, then the lookups above pick each row's word.
#include "text/glyph_spread_neon.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

#include <cstddef>

#include "text/placed_glyph_row.h"

namespace quorvan::text {
namespace {

struct SpreadTables {
    uint8_t gather[5][16];  // per row distance 0..4: the bytes of four row words
    uint8_t pick[4][16];    // per row of four: byte j / 4 of its word
    int8_t shifts[16];      // column j's bits to the bottom: -2 * (j % 4)
};

constexpr SpreadTables makeSpreadTables() {
    SpreadTables t{};
    for (uint32_t rowBytes = 0; rowBytes <= 4; ++rowBytes)
        for (uint32_t r = 0; r < 4; ++r)
            for (uint32_t b = 0; b < 4; ++b) t.gather[rowBytes][4 * r + b] = static_cast<uint8_t>(r * rowBytes + b);
    for (uint32_t r = 0; r < 4; ++r)
        for (uint32_t j = 0; j < 16; ++j) t.pick[r][j] = static_cast<uint8_t>(4 * r + j / 4);
    for (uint32_t j = 0; j < 16; ++j) t.shifts[j] = static_cast<int8_t>(-2 * static_cast<int>(j % 4));
    return t;
}
alignas(16) constexpr SpreadTables kSpreadTables = makeSpreadTables();

// The 16 value bytes of word `row` (0..3) of `words`.
inline uint8x16_t valuesOf(uint8x16_t words, uint8x16_t pick, int8x16_t shifts) {
    return vandq_u8(vshlq_u8(vqtbl1q_u8(words, pick), shifts), vdupq_n_u8(3));
}

}  // namespace

template <TextColors Colors>
void spreadNeon(uint8_t* tile, uint32_t tileStride, const PlacedGlyph* placed, uint32_t count, uint32_t firstRow,
                uint32_t rowCount, const SpreadFont& font) {
    const uint32_t rowBytes = font.rowBytes;
    const uint32_t end = firstRow + rowCount;
    const size_t stride = tileStride;
    const int8x16_t shifts = vld1q_s8(kSpreadTables.shifts);
    const uint8x16_t pick0 = vld1q_u8(kSpreadTables.pick[0]), pick1 = vld1q_u8(kSpreadTables.pick[1]);
    const uint8x16_t pick2 = vld1q_u8(kSpreadTables.pick[2]), pick3 = vld1q_u8(kSpreadTables.pick[3]);
    const uint8x16_t gather = vld1q_u8(kSpreadTables.gather[rowBytes <= 4 ? rowBytes : 0]);
    for (uint32_t g = 0; g < count; ++g) {
        const PlacedGlyph p = placed[g];
        uint8_t* target = tile + p.column;
        uint32_t r = firstRow;
        if (p.inside && rowBytes <= 4) {
            const uint8_t* glyphRows = font.glyphs + p.glyphStart;
            // Rows whose 16 bytes from the row's start lie in the glyph data.
            const uint32_t available = font.glyphBytes - p.glyphStart;
            const int32x4_t shift = vdupq_n_s32(-static_cast<int32_t>(p.shift));
            const uint32x4_t keep = vdupq_n_u32(p.keep);
            for (uint32_t at = r * rowBytes; r + 4 <= end && at + 16 <= available;
                 r += 4, at += 4 * rowBytes, target += 4 * stride) {
                const uint8x16_t bytes = vqtbl1q_u8(vld1q_u8(glyphRows + at), gather);
                uint32x4_t words = vandq_u32(vshlq_u32(vreinterpretq_u32_u8(bytes), shift), keep);
                if constexpr (Colors == TextColors::kOne)
                    words = vandq_u32(vbicq_u32(words, vshrq_n_u32(words, 1)), vdupq_n_u32(0x55555555u));
                const uint8x16_t w = vreinterpretq_u8_u32(words);
                vst1q_u8(target, valuesOf(w, pick0, shifts));
                vst1q_u8(target + stride, valuesOf(w, pick1, shifts));
                vst1q_u8(target + 2 * stride, valuesOf(w, pick2, shifts));
                vst1q_u8(target + 3 * stride, valuesOf(w, pick3, shifts));
            }
        }
        for (; r < end; ++r, target += stride)
            vst1q_u8(target, valuesOf(vreinterpretq_u8_u32(vdupq_n_u32(rowWord<Colors>(p, r, font))), pick0, shifts));
    }
}

template void spreadNeon<TextColors::kThree>(uint8_t*, uint32_t, const PlacedGlyph*, uint32_t, uint32_t, uint32_t,
                                             const SpreadFont&);
template void spreadNeon<TextColors::kOne>(uint8_t*, uint32_t, const PlacedGlyph*, uint32_t, uint32_t, uint32_t,
                                           const SpreadFont&);

}  // namespace quorvan::text
#endif
