// The monitor picture of BIOS mode 13h as set (plain memory at A0000h) to
// XRGB8888: the frame the planar and unchained modes are measured beside.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

void ScanoutMode13h(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachine();
    SETMODE(0x13);
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < 64000; ++i) pc.memory().conventional[0xA0000 + i] = static_cast<uint8_t>(rng());
    std::vector<uint32_t> out(320 * 200);
    for (auto _ : st) {
        emulated::scanoutXrgb8888(pc, out.data(), 320);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * 64000);
}

BENCHMARK(ScanoutMode13h);

}  // namespace
}  // namespace quorvan::bench
