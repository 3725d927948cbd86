// Writing one row of a glyph: the glyph's row word (two bits per column, the
// first column lowest) turned into pixels. Value 0 is transparent; the text
// colours fill the others. Two forms with the same result: pixel by pixel,
// and eight pixels at a time for rows whose pixels all lie in memory.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace quorvan::text {

enum class TextColors { kThree, kOne };

// The colours of the glyph values 1..3, copied once per glyph: three-colour
// text shows 1, 2, 3 as fontColor1, fontColor3, fontColor2; one-colour text
// shows value 1 alone.
struct GlyphInk {
    uint8_t value1, value2, value3;  // the colours of the glyph values 1, 2, 3
};

// One-colour text shows value 1 only: in a row word, the columns whose low
// bit is set and high bit clear keep value 1, the others become 0.
constexpr uint32_t valueOneOnly(uint32_t word) { return word & ~(word >> 1) & 0x55555555u; }

// Pixel by pixel: per pixel one 2-bit shift, one test, at most one store.
template <TextColors Colors>
inline void writeRow(uint8_t* pixels, uint32_t count, uint32_t word, const GlyphInk& ink) {
    for (uint32_t i = 0; i < count; ++i, word >>= 2) {
        uint32_t value = word & 3u;
        if constexpr (Colors == TextColors::kThree) {
            if (value == 1) pixels[i] = ink.value1;
            else if (value == 2) pixels[i] = ink.value2;
            else if (value == 3) pixels[i] = ink.value3;
        } else {
            if (value == 1) pixels[i] = ink.value1;
        }
    }
}

// For each glyph byte (four columns), byte masks of its columns: the low
// 32 bits have FFh where a column's value has bit 0 set, the high 32 bits
// where it has bit 1 set.
constexpr std::array<uint64_t, 256> makeColumnMasks() {
    std::array<uint64_t, 256> masks{};
    for (uint32_t b = 0; b < 256; ++b) {
        uint64_t m = 0;
        for (uint32_t column = 0; column < 4; ++column) {
            uint32_t value = (b >> (2 * column)) & 3u;
            if (value & 1u) m |= uint64_t{0xFF} << (8 * column);
            if (value & 2u) m |= uint64_t{0xFF} << (32 + 8 * column);
        }
        masks[b] = m;
    }
    return masks;
}
inline constexpr std::array<uint64_t, 256> kColumnMasks = makeColumnMasks();

// The colours broadcast to eight bytes, for eight pixels at a time. With
// masks L (value bit 0) and H (value bit 1) per byte, the colour bytes are
// (L & c1) ^ (H & c2) ^ (L & H & (c1 ^ c2 ^ c3)): c1 for value 1, c2 for 2
// and c3 for 3.
struct WideInk {
    explicit WideInk(const GlyphInk& ink)
        : low(broadcast(ink.value1)),
          high(broadcast(ink.value2)),
          both(broadcast(static_cast<uint8_t>(ink.value1 ^ ink.value2 ^ ink.value3))) {}
    static constexpr uint64_t broadcast(uint8_t c) { return 0x0101010101010101ull * c; }
    uint64_t low, high, both;
};

// Eight pixels at once, in one 64-bit load and store: a transparent pixel is
// stored back as it was. Same result as writeRow over eight columns.
template <TextColors Colors>
inline void writeEight(uint8_t* pixels, uint32_t word, const WideInk& ink) {
    uint64_t first = kColumnMasks[word & 0xFFu];
    uint64_t second = kColumnMasks[(word >> 8) & 0xFFu];
    uint64_t low = (first & 0xFFFFFFFFull) | (second << 32);
    uint64_t high = (first >> 32) | (second & 0xFFFFFFFF00000000ull);
    uint64_t drawn, colors;
    if constexpr (Colors == TextColors::kThree) {
        drawn = low | high;
        colors = (low & ink.low) ^ (high & ink.high) ^ (low & high & ink.both);
    } else {
        drawn = low & ~high;
        colors = drawn & ink.low;
    }
    uint64_t old;
    std::memcpy(&old, pixels, 8);
    uint64_t result = (old & ~drawn) | colors;
    std::memcpy(pixels, &result, 8);
}

// A row of `count` pixels that all lie in memory.
template <TextColors Colors>
inline void writeRowInside(uint8_t* pixels, uint32_t count, uint32_t word, const GlyphInk& ink,
                           const WideInk& wide) {
    if constexpr (std::endian::native == std::endian::little) {
        for (; count >= 8; count -= 8, pixels += 8, word >>= 16) writeEight<Colors>(pixels, word, wide);
    }
    writeRow<Colors>(pixels, count, word, ink);
}

}  // namespace quorvan::text
