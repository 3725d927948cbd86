// Two more VGA pictures beside mode 13h's and mode 12h's
// (mode13h_scanout_bench.cpp, vga_planes_bench.cpp), to XRGB8888: VBE
// 102h, 800 x 600 from the four planes, and mode 13h with a palette
// register changed, so that each pixel's halves go through the attribute
// controller.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "quorvan/machine.h"
#include "scanout_frames.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

void ScanoutVbe102h(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachine();
    QV_REGS r{};
    r.x.eax = 0x4F02;
    r.x.ebx = 0x0102;
    qv_machine_int86(0x10, &r);
    std::mt19937 rng(7);
    for (uint32_t o = 0; o < 0x10000; ++o)
        for (unsigned p = 0; p < 4; ++p) pc.vgaMemory().setPlane(p, o, static_cast<uint8_t>(rng()));
    scanoutFrames(st, pc);
}

void ScanoutMode13hAttributePalette(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachine();
    SETMODE(0x13);
    pc.inPort(0x3DA);
    pc.outPort(0x3C0, 0x01);
    pc.outPort(0x3C0, 0x05);
    pc.outPort(0x3C0, 0x20);
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < 64000; ++i) pc.memory().conventional[0xA0000 + i] = static_cast<uint8_t>(rng());
    scanoutFrames(st, pc);
}

BENCHMARK(ScanoutVbe102h);
BENCHMARK(ScanoutMode13hAttributePalette);

}  // namespace
}  // namespace quorvan::bench
