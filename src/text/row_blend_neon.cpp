// Text rows in NEON registers, by the plan of the SSSE3 form: one table
// lookup gives the colours of 16 values from the 16-byte palette, a select
// keeps the destination where the value is 0, and a row's partial end is
// one more block ending at the row's end (blending the same values twice
// gives the same bytes). Rows under 16 values go 8 at a time the same way,
// rows under 8 value by value.
#include "text/row_blend_neon.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

namespace quorvan::text {
namespace {

inline void blend16(uint8_t* destination, const uint8_t* values, uint8x16_t palette) {
    const uint8x16_t v = vld1q_u8(values);
    const uint8x16_t colors = vqtbl1q_u8(palette, v);
    vst1q_u8(destination, vbslq_u8(vceqzq_u8(v), vld1q_u8(destination), colors));
}

inline void blend8(uint8_t* destination, const uint8_t* values, uint8x16_t palette) {
    const uint8x8_t v = vld1_u8(values);
    const uint8x8_t colors = vqtbl1_u8(palette, v);
    vst1_u8(destination, vbsl_u8(vceqz_u8(v), vld1_u8(destination), colors));
}

}  // namespace

void blendRowNeon(uint8_t* destination, const uint8_t* values, uint32_t count, const uint8_t* palette) {
    const uint8x16_t p = vld1q_u8(palette);
    if (count < 8) {
        for (uint32_t i = 0; i < count; ++i)
            if (values[i] != 0) destination[i] = palette[values[i] & 15u];
        return;
    }
    if (count < 16) {
        blend8(destination, values, p);
        blend8(destination + count - 8, values + count - 8, p);
        return;
    }
    uint32_t i = 0;
    for (; i + 16 <= count; i += 16) blend16(destination + i, values + i, p);
    if (i != count) blend16(destination + count - 16, values + count - 16, p);
}

}  // namespace quorvan::text
#endif
