// Row conversions in NEON registers. NEON has no gather, but a table lookup
// of 64 bytes: the 256 words of the table are split once per row into byte
// planes (one load that de-interleaves 16 words into four planes), and each
// plane is looked up for 16 indices in four steps of 64 entries, each step
// keeping the bytes of the steps before where its indices are out of its
// range. The planes are stored interleaved again: four for XRGB8888, three
// for RGB24. Rows too short to repay the split take the plain loop.
#include "platform/emulated/pixel_formats_neon.h"
#include "platform/emulated/pixel_rows_plain.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

namespace quorvan::emulated {
namespace {

// Below this many pixels the split costs more than it saves.
constexpr size_t kShortRow = 32;

struct BytePlanes {
    alignas(16) uint8_t bytes[4][256];  // byte b of every table word
};

BytePlanes splitTable(const uint32_t* table) {
    BytePlanes planes;
    const uint8_t* words = reinterpret_cast<const uint8_t*>(table);
    for (unsigned i = 0; i < 256; i += 16) {
        const uint8x16x4_t split = vld4q_u8(words + i * 4);
        for (unsigned b = 0; b < 4; ++b) vst1q_u8(planes.bytes[b] + i, split.val[b]);
    }
    return planes;
}

// Byte `plane` of the table words of 16 indices. Inlined into the loops,
// which otherwise call it and pass each plane's result through memory.
[[gnu::always_inline]] inline uint8x16_t lookUp(const uint8_t* plane, uint8x16_t indices) {
    const uint8x16_t step = vdupq_n_u8(64);
    uint8x16_t result = vqtbl4q_u8(vld1q_u8_x4(plane), indices);
    indices = vsubq_u8(indices, step);
    result = vqtbx4q_u8(result, vld1q_u8_x4(plane + 64), indices);
    indices = vsubq_u8(indices, step);
    result = vqtbx4q_u8(result, vld1q_u8_x4(plane + 128), indices);
    indices = vsubq_u8(indices, step);
    return vqtbx4q_u8(result, vld1q_u8_x4(plane + 192), indices);
}

}  // namespace

void xrgbNeon(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out) {
    if (count < kShortRow) return xrgbPlain(indices, count, table, out);
    const BytePlanes planes = splitTable(table);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8x16_t block = vld1q_u8(indices + i);
        uint8x16x4_t pixels;
        for (unsigned b = 0; b < 4; ++b) pixels.val[b] = lookUp(planes.bytes[b], block);
        vst4q_u8(reinterpret_cast<uint8_t*>(out + i), pixels);
    }
    xrgbPlain(indices + i, count - i, table, out + i);
}

void rgb24Neon(const uint8_t* indices, size_t count, const uint32_t* packed, uint8_t* out) {
    if (count < kShortRow) return rgb24Plain(indices, count, packed, out);
    const BytePlanes planes = splitTable(packed);
    size_t i = 0;
    for (; i + 16 <= count; i += 16) {
        const uint8x16_t block = vld1q_u8(indices + i);
        uint8x16x3_t pixels;
        for (unsigned b = 0; b < 3; ++b) pixels.val[b] = lookUp(planes.bytes[b], block);
        vst3q_u8(out + i * 3, pixels);
    }
    rgb24Plain(indices + i, count - i, packed, out + i * 3);
}

}  // namespace quorvan::emulated
#endif
