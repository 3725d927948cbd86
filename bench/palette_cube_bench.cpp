// CALCRGBPAL against the straightforward face-by-face build, on random and
// structured palettes, with maximum radius 255 and 4.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "palette/palette_fixtures.h"
#include "palette/reference_palette.h"
#include "quorvan.h"
#include "support/test_machine.h"

namespace {

using namespace quorvan;

// Compares the library's colour cube build with the reference build on one shared list of
// palettes. The list is made on first use and kept, so both benchmarks see the same palettes under
// the same index: 0 is the random one, the structured ones follow. The fixed seed repeats the
// random palette from run to run.
const std::vector<fixtures::NamedPalette>& cubePalettes() {
    static const std::vector<fixtures::NamedPalette> all = [] {
        std::mt19937 rng(9);
        std::vector<fixtures::NamedPalette> p{{"random", fixtures::randomPalette(rng)}};
        for (fixtures::NamedPalette& s : fixtures::structuredPalettes()) p.push_back(std::move(s));
        return p;
    }();
    return all;
}

void BM_CalcRgbPal(benchmark::State& st) {
    const fixtures::NamedPalette& p = cubePalettes()[static_cast<size_t>(st.range(0))];
    st.SetLabel(p.name);
    testing::startMachine();
    // The palette is loaded once, before timing; the loop rebuilds the cube from it.
    SETPALETTE(p.palette.data(), 0);
    for (auto _ : st) {
        CALCRGBPAL(static_cast<uint8_t>(st.range(1)));
        benchmark::DoNotOptimize(state().colorCube[0]);
        benchmark::ClobberMemory();
    }
}

void BM_CalcRgbPalStraightforward(benchmark::State& st) {
    const fixtures::NamedPalette& p = cubePalettes()[static_cast<size_t>(st.range(0))];
    st.SetLabel(p.name);
    static uint8_t cube[4096];
    for (auto _ : st) {
        reference::buildCube(p.palette.data(), static_cast<uint8_t>(st.range(1)), cube);
        benchmark::ClobberMemory();
    }
}

void cubeArgs(benchmark::internal::Benchmark* b) {
    // Indices 0 to 5 are used unchecked, so the list must hold at least six palettes.
    for (int radius : {255, 4})
        for (int64_t i = 0; i < 6; ++i) b->Args({i, radius});
}

BENCHMARK(BM_CalcRgbPal)->Apply(cubeArgs);
BENCHMARK(BM_CalcRgbPalStraightforward)->Apply(cubeArgs);

}  // namespace
