// The nearest-colour scan in NEON registers: 16 candidates a step, their
// products formed in 16-bit lanes (the wrap to 16 bits is the lanes' own).
// Each lane keeps the least product it has seen and its index, replaced only
// by a strictly lower one, so within a lane the lowest index wins a tie; the
// lanes are merged at the end by the least product, then the lowest index.
#include "palette/nearest_scan.h"

#include "base/cpu_features.h"

#ifdef QUORVAN_ARM64
#include <arm_neon.h>

namespace quorvan::palette::kernels {

uint8_t scanNeon(const CandidatePlanes& planes, PaletteEntry target, uint8_t weight) {
    const uint8x16_t red = vdupq_n_u8(target.red), green = vdupq_n_u8(target.green),
                     blue = vdupq_n_u8(target.blue);
    const uint8x8_t three = vdup_n_u8(3), five = vdup_n_u8(5), two = vdup_n_u8(2);
    const uint8x16_t threeQ = vdupq_n_u8(3), fiveQ = vdupq_n_u8(5), twoQ = vdupq_n_u8(2);
    const uint16x8_t w = vdupq_n_u16(weight);
    // Lane j of `low` holds candidates j, j + 16, ...; of `high` j + 8, j + 24, ...
    uint16x8_t bestLow = vdupq_n_u16(10000), bestHigh = bestLow;
    static constexpr uint16_t kFirst[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    uint16x8_t indexLow = vld1q_u16(kFirst), indexHigh = vaddq_u16(indexLow, vdupq_n_u16(8));
    uint16x8_t chosenLow = vdupq_n_u16(0), chosenHigh = chosenLow;
    const uint16x8_t step = vdupq_n_u16(16);
    for (int i = 0; i < 256; i += 16) {
        const uint8x16_t dr = vabdq_u8(vld1q_u8(planes.red + i), red);
        const uint8x16_t dg = vabdq_u8(vld1q_u8(planes.green + i), green);
        const uint8x16_t db = vabdq_u8(vld1q_u8(planes.blue + i), blue);
        uint16x8_t low = vmull_u8(vget_low_u8(dr), three);
        low = vmlal_u8(low, vget_low_u8(dg), five);
        low = vmlal_u8(low, vget_low_u8(db), two);
        uint16x8_t high = vmull_high_u8(dr, threeQ);
        high = vmlal_high_u8(high, dg, fiveQ);
        high = vmlal_high_u8(high, db, twoQ);
        low = vmulq_u16(low, w);
        high = vmulq_u16(high, w);
        const uint16x8_t lowerLow = vcltq_u16(low, bestLow), lowerHigh = vcltq_u16(high, bestHigh);
        bestLow = vbslq_u16(lowerLow, low, bestLow);
        bestHigh = vbslq_u16(lowerHigh, high, bestHigh);
        chosenLow = vbslq_u16(lowerLow, indexLow, chosenLow);
        chosenHigh = vbslq_u16(lowerHigh, indexHigh, chosenHigh);
        indexLow = vaddq_u16(indexLow, step);
        indexHigh = vaddq_u16(indexHigh, step);
    }
    const uint16_t least = vminvq_u16(vminq_u16(bestLow, bestHigh));
    if (least >= 10000) return 0;
    const uint16x8_t none = vdupq_n_u16(0xFFFF), leastQ = vdupq_n_u16(least);
    const uint16x8_t low = vbslq_u16(vceqq_u16(bestLow, leastQ), chosenLow, none);
    const uint16x8_t high = vbslq_u16(vceqq_u16(bestHigh, leastQ), chosenHigh, none);
    return static_cast<uint8_t>(vminvq_u16(vminq_u16(low, high)));
}

}  // namespace quorvan::palette::kernels
#endif
