// Straightforward forms of the colour-matching scan and the cube build, step
// by step as the algorithms are written, with no attempt at speed. The
// library's fast forms are compared against these byte for byte, and the
// benchmarks time them side by side.
//
// Components above 63 follow the library's rules: the scan uses them as they
// are (products wrap to 16 bits, compared unsigned; no product below the
// bound gives index 0), the cube counts their low 6 bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "frame/library_state.h"

namespace quorvan::reference {

struct ScanOutcome {
    uint8_t choice;
    uint16_t lastProduct;  // what the scan leaves in scratchDistance
};

inline uint8_t largestComponent(PaletteEntry e) {
    uint8_t m = e.red;
    if (e.green > m) m = e.green;
    if (e.blue > m) m = e.blue;
    return m;
}

inline uint8_t userWeight(PaletteEntry current) { return static_cast<uint8_t>(largestComponent(current) / 16 + 2); }
inline uint8_t remapWeight(PaletteEntry current) {
    return static_cast<uint8_t>(uint16_t(2 * largestComponent(current)) / 16);
}

inline ScanOutcome scan(const PaletteEntry* palette, PaletteEntry target, uint8_t weight) {
    uint16_t best = 10000;
    uint8_t choice = 0;
    uint16_t product = 0;
    for (int i = 0; i < 256; ++i) {
        const uint8_t dR = static_cast<uint8_t>(target.red > palette[i].red ? target.red - palette[i].red
                                                                             : palette[i].red - target.red);
        const uint8_t dG = static_cast<uint8_t>(target.green > palette[i].green ? target.green - palette[i].green
                                                                                 : palette[i].green - target.green);
        const uint8_t dB = static_cast<uint8_t>(target.blue > palette[i].blue ? target.blue - palette[i].blue
                                                                               : palette[i].blue - target.blue);
        const uint16_t d = static_cast<uint16_t>(3 * dR + 5 * dG + 2 * dB);
        product = static_cast<uint16_t>((uint32_t{weight} * d) & 0xFFFF);
        if (product < best) {
            choice = static_cast<uint8_t>(i);
            best = product;
        }
    }
    return {choice, product};
}

// The tables a CALCPAL reads and writes.
struct MatchState {
    PaletteEntry palette[256];
    PaletteEntry previousPalette[256];
    PaletteEntry userPalette[256];
    int16_t lastUserColor;
    uint8_t userMap[256];
    uint8_t remapTable[256];
    int16_t scratchIndex;
    int16_t scratchDistance;
};

inline void matchUser(MatchState& m, uint8_t k) {
    if (int16_t{k} > m.lastUserColor) return;
    const ScanOutcome o = scan(m.palette, m.userPalette[k], userWeight(m.palette[k]));
    m.userMap[k] = o.choice;
    m.scratchIndex = 255;
    m.scratchDistance = static_cast<int16_t>(o.lastProduct);
}

inline void matchRemap(MatchState& m, uint8_t k) {
    const ScanOutcome o = scan(m.palette, m.previousPalette[k], remapWeight(m.palette[k]));
    m.remapTable[k] = o.choice;
    m.scratchIndex = 255;
    m.scratchDistance = static_cast<int16_t>(o.lastProduct);
    matchUser(m, k);
}

inline void calcPal(MatchState& m) {
    for (int k = 0; k < 256; ++k) matchRemap(m, static_cast<uint8_t>(k));
}

// The cube build, face by face and cell by cell. Returns the number of
// passes run.
inline int buildCube(const PaletteEntry* palette, uint8_t maxRadius, uint8_t* cube) {
    std::memset(cube, 0xFF, 4096);
    int passes = 0;
    int d = 1;
    for (;;) {
        bool changed = false;
        ++passes;
        for (int i = 0; i < 256; ++i) {
            const int r0 = (palette[i].red & 63) / 4;
            const int g0 = (palette[i].green & 63) / 4;
            const int b0 = (palette[i].blue & 63) / 4;
            cube[r0 * 256 + g0 * 16 + b0] = static_cast<uint8_t>(i);
            auto visit = [&](int r, int g, int b) {
                if (r < 0 || r > 15 || g < 0 || g > 15 || b < 0 || b > 15) return;
                uint8_t& cell = cube[r * 256 + g * 16 + b];
                if (cell == 0xFF) {
                    cell = static_cast<uint8_t>(i);
                    changed = true;
                }
            };
            for (int side = 0; side < 2; ++side) {  // faces 1 and 2: b fixed
                const int b = side == 0 ? b0 - d : b0 + d;
                for (int g = g0 - d; g <= g0 + d; ++g)
                    for (int r = r0 - d; r <= r0 + d; ++r) visit(r, g, b);
            }
            for (int side = 0; side < 2; ++side) {  // faces 3 and 4: g fixed
                const int g = side == 0 ? g0 - d : g0 + d;
                for (int b = b0 - d; b <= b0 + d; ++b)
                    for (int r = r0 - d; r <= r0 + d; ++r) visit(r, g, b);
            }
            for (int side = 0; side < 2; ++side) {  // faces 5 and 6: r fixed
                const int r = side == 0 ? r0 - d : r0 + d;
                for (int b = b0 - d; b <= b0 + d; ++b)
                    for (int g = g0 - d; g <= g0 + d; ++g) visit(r, g, b);
            }
        }
        d = d + 1;
        if (!changed) break;
        if (d > maxRadius) break;
    }
    return passes;
}

}  // namespace quorvan::reference
