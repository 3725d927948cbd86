// Whether a line changed under a changed palette, 16 pixels a step in NEON
// registers: the index difference, OR-ed with the recoloured flag of each
// new index, which four table lookups of 64 entries find (an index outside
// a lookup's 64 entries gives 0 there). Most lines do not change, so the
// flags are gathered over 64 pixels before one test.
#include "present/frame_change_neon.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

namespace quorvan::present {

bool shownLineChangedNeon(const uint8_t* before, const uint8_t* now, uint32_t width, const uint8_t* recoloured) {
    const uint8x16x4_t t0 = vld1q_u8_x4(recoloured), t1 = vld1q_u8_x4(recoloured + 64);
    const uint8x16x4_t t2 = vld1q_u8_x4(recoloured + 128), t3 = vld1q_u8_x4(recoloured + 192);
    auto changed16 = [&](uint32_t x) {
        const uint8x16_t a = vld1q_u8(before + x), b = vld1q_u8(now + x);
        const uint8x16_t step = vdupq_n_u8(64);
        const uint8x16_t b1 = vsubq_u8(b, step), b2 = vsubq_u8(b1, step), b3 = vsubq_u8(b2, step);
        const uint8x16_t flags = vorrq_u8(vorrq_u8(vqtbl4q_u8(t0, b), vqtbl4q_u8(t1, b1)),
                                          vorrq_u8(vqtbl4q_u8(t2, b2), vqtbl4q_u8(t3, b3)));
        return vorrq_u8(veorq_u8(a, b), flags);
    };
    uint32_t x = 0;
    for (; x + 64 <= width; x += 64) {
        const uint8x16_t any = vorrq_u8(vorrq_u8(changed16(x), changed16(x + 16)),
                                        vorrq_u8(changed16(x + 32), changed16(x + 48)));
        if (vmaxvq_u8(any) != 0) return true;
    }
    for (; x + 16 <= width; x += 16)
        if (vmaxvq_u8(changed16(x)) != 0) return true;
    for (; x < width; ++x)
        if (before[x] != now[x] || recoloured[now[x]]) return true;
    return false;
}

}  // namespace quorvan::present
#endif
