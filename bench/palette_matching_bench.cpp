// CALCPAL with 256 user colours against the straightforward scan of the same
// tables, and ADJUSTBAR over a 640 x 480 screen against a plain per-byte
// table lookup of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>

#include "palette/palette_fixtures.h"
#include "palette/reference_palette.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace {

using namespace quorvan;

// Runs each side of a comparison on the same bytes, so the timings differ by code alone. The two
// palette matchers load their tables here, the library's copy going into its global state once the
// machine has started. The two full-screen loops share startFilledScreen, which fills both the
// pixels and the remap table they look through.
void loadMatchingTables(reference::MatchState& m) {
    std::mt19937 rng(5);
    // Both random palettes draw from one generator, so they differ from each other but repeat on
    // every run. Swapping the two calls would change the measured data.
    std::memcpy(m.palette, fixtures::randomPalette(rng).data(), 768);
    std::memcpy(m.previousPalette, fixtures::colorCubeWithGreys().data(), 768);
    std::memcpy(m.userPalette, fixtures::randomPalette(rng).data(), 768);
    m.lastUserColor = 255;
}

void BM_CalcPal(benchmark::State& st) {
    testing::startMachine();
    reference::MatchState m{};
    loadMatchingTables(m);
    LibraryState& s = state();
    // CALCPAL takes no arguments, so its input tables have to be in the library state before the
    // loop.
    std::memcpy(s.palette, m.palette, 768);
    std::memcpy(s.previousPalette, m.previousPalette, 768);
    std::memcpy(s.userPalette, m.userPalette, 768);
    s.lastUserColor = m.lastUserColor;
    for (auto _ : st) {
        CALCPAL();
        benchmark::DoNotOptimize(s.remapTable);
    }
}
BENCHMARK(BM_CalcPal);

void BM_CalcPalStraightforward(benchmark::State& st) {
    reference::MatchState m{};
    loadMatchingTables(m);
    for (auto _ : st) {
        reference::calcPal(m);
        benchmark::DoNotOptimize(m.remapTable);
    }
}
BENCHMARK(BM_CalcPalStraightforward);

uint8_t* startFilledScreen() {
    uint8_t* memory = testing::startScreen().data();
    for (uint32_t i = 0; i < 640u * 480u; ++i) memory[i] = static_cast<uint8_t>(i * 13);
    // As 5 is odd, the 256 entries are all different (50 gives 251, 51 wraps to 0). Remapping the
    // screen in place over and over therefore never merges colours.
    for (int i = 0; i < 256; ++i) state().remapTable[i] = static_cast<uint8_t>(i * 5 + 1);
    return memory;
}

void BM_AdjustBarFullScreen(benchmark::State& st) {
    startFilledScreen();
    for (auto _ : st) {
        ADJUSTBAR(0, 0, 639, 479);
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * 640 * 480);
}
BENCHMARK(BM_AdjustBarFullScreen);

void BM_PlainLookupFullScreen(benchmark::State& st) {
    uint8_t* memory = startFilledScreen();
    const uint8_t* table = state().remapTable;
    for (auto _ : st) {
        for (uint32_t y = 0; y < 480; ++y) {
            uint8_t* line = memory + y * 640;
            for (uint32_t x = 0; x < 640; ++x) line[x] = table[line[x]];
        }
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * 640 * 480);
}
BENCHMARK(BM_PlainLookupFullScreen);

}  // namespace
