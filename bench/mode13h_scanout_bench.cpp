// The monitor picture of BIOS mode 13h as set (plain memory at A0000h) to
// XRGB8888: the frame the planar and unchained modes are measured beside;
// and the same with a palette register changed, each pixel's halves through
// the attribute controller.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

void scanoutMode13h(benchmark::State& st, bool identityPalette) {
    emulated::EmulatedPc& pc = testing::startMachine();
    SETMODE(0x13);
    if (!identityPalette) {
        pc.inPort(0x3DA);
        pc.outPort(0x3C0, 0x01);
        pc.outPort(0x3C0, 0x05);
        pc.outPort(0x3C0, 0x20);
    }
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < 64000; ++i) pc.memory().conventional[0xA0000 + i] = static_cast<uint8_t>(rng());
    std::vector<uint32_t> out(320 * 200);
    for (auto _ : st) {
        emulated::scanoutXrgb8888(pc, out.data(), 320);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * 64000);
}

void ScanoutMode13h(benchmark::State& st) { scanoutMode13h(st, true); }
void ScanoutMode13hAttributePalette(benchmark::State& st) { scanoutMode13h(st, false); }

BENCHMARK(ScanoutMode13h);
BENCHMARK(ScanoutMode13hAttributePalette);

}  // namespace
}  // namespace quorvan::bench
