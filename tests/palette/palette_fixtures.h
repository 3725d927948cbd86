// Palettes the palette tests and benchmarks share: random ones from a seed,
// and structured ones (a 6 x 6 x 6 colour cube with greys, a grey ramp, the
// cube's worked examples).
#pragma once

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "frame/library_state.h"

namespace quorvan::fixtures {

using Palette = std::array<PaletteEntry, 256>;

inline Palette filled(PaletteEntry e) {
    Palette p;
    p.fill(e);
    return p;
}

// 216 colours of six levels per component, then 40 greys.
inline Palette colorCubeWithGreys() {
    Palette p{};
    int i = 0;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b)
                p[i++] = {static_cast<uint8_t>(r * 63 / 5), static_cast<uint8_t>(g * 63 / 5),
                          static_cast<uint8_t>(b * 63 / 5)};
    for (int k = 0; i < 256; ++i, ++k) {
        const uint8_t v = static_cast<uint8_t>(k * 63 / 39);
        p[i] = {v, v, v};
    }
    return p;
}

inline Palette greyRamp() {
    Palette p{};
    for (int i = 0; i < 256; ++i) {
        const uint8_t v = static_cast<uint8_t>(i / 4);
        p[i] = {v, v, v};
    }
    return p;
}

inline Palette entryNineAlone() {
    Palette p = filled({0, 0, 0});
    p[9] = {16, 0, 0};
    return p;
}

inline Palette whiteWithOneBlack() {
    Palette p = filled({63, 63, 63});
    p[255] = {0, 0, 0};
    return p;
}

// Components drawn from 0..`limit`; with `distinct` > 0 the entries are
// drawn from that many random colours only, so that own cells are shared.
inline Palette randomPalette(std::mt19937& rng, int limit = 63, int distinct = 0) {
    std::uniform_int_distribution<int> component(0, limit);
    auto color = [&] {
        return PaletteEntry{static_cast<uint8_t>(component(rng)), static_cast<uint8_t>(component(rng)),
                            static_cast<uint8_t>(component(rng))};
    };
    Palette p{};
    if (distinct <= 0) {
        for (PaletteEntry& e : p) e = color();
    } else {
        std::vector<PaletteEntry> pool(static_cast<size_t>(distinct));
        for (PaletteEntry& e : pool) e = color();
        std::uniform_int_distribution<size_t> pick(0, pool.size() - 1);
        for (PaletteEntry& e : p) e = pool[pick(rng)];
    }
    return p;
}

struct NamedPalette {
    std::string name;
    Palette palette;
};

inline std::vector<NamedPalette> structuredPalettes() {
    return {
        {"cube6_with_greys", colorCubeWithGreys()},
        {"grey_ramp", greyRamp()},
        {"all_10_20_30", filled({10, 20, 30})},
        {"entry9_alone", entryNineAlone()},
        {"white_with_one_black", whiteWithOneBlack()},
    };
}

}  // namespace quorvan::fixtures
