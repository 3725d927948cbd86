// The VGA's planar and unchained modes: a full frame's scan-out of mode 12h
// (640 x 480, 16 colours) and of Mode X (320 x 240, unchained), to XRGB8888,
// beside mode 13h's (mode13h_scanout_bench.cpp); and a Mode X page flip as a
// program does it through the VGA memory calls: a page drawn plane by plane
// (76 800 byte writes under the map mask), or copied from another page
// through the latches (write mode 1), then the start address moved.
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

void outIndexed(uint16_t port, uint8_t index, uint8_t value) {
    qv_machine_outp(port, index);
    qv_machine_outp(static_cast<uint16_t>(port + 1), value);
}

void fillPlanes(emulated::EmulatedPc& pc) {
    std::mt19937 rng(7);
    for (uint32_t o = 0; o < 0x10000; ++o)
        for (unsigned p = 0; p < 4; ++p) pc.vgaMemory().setPlane(p, o, static_cast<uint8_t>(rng()));
}

void setModeX() {
    SETMODE(0x13);
    outIndexed(0x3C4, 0x04, 0x06);
    outIndexed(0x3D4, 0x11, 0x2C);
    const uint8_t crtc[][2] = {{0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
                               {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}};
    for (const auto& r : crtc) outIndexed(0x3D4, r[0], r[1]);
}

void ScanoutMode12h(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachine();
    SETMODE(0x12);
    fillPlanes(pc);
    scanoutFrames(st, pc);
}

void ScanoutModeX(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachine();
    setModeX();
    fillPlanes(pc);
    scanoutFrames(st, pc);
}

constexpr uint32_t kPageBytes = 320 * 240 / 4;

void ModeXPageFlipDrawn(benchmark::State& st) {
    testing::startMachine();
    setModeX();
    uint32_t page = 0;
    uint8_t colour = 0;
    for (auto _ : st) {
        page ^= kPageBytes;
        for (unsigned plane = 0; plane < 4; ++plane) {
            outIndexed(0x3C4, 0x02, static_cast<uint8_t>(1u << plane));
            for (uint32_t i = 0; i < kPageBytes; ++i) qv_machine_vga_write(page + i, static_cast<uint8_t>(colour + i));
        }
        outIndexed(0x3D4, 0x0C, static_cast<uint8_t>(page >> 8));
        outIndexed(0x3D4, 0x0D, static_cast<uint8_t>(page));
        ++colour;
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * kPageBytes * 4);
}

void ModeXPageFlipLatchCopy(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachine();
    setModeX();
    fillPlanes(pc);
    outIndexed(0x3C4, 0x02, 0x0F);
    outIndexed(0x3CE, 0x05, 0x41);  // write mode 1
    uint32_t page = 0;
    for (auto _ : st) {
        uint32_t from = page;
        page ^= kPageBytes;
        for (uint32_t i = 0; i < kPageBytes; ++i) {
            qv_machine_vga_read(from + i);
            qv_machine_vga_write(page + i, 0);
        }
        outIndexed(0x3D4, 0x0C, static_cast<uint8_t>(page >> 8));
        outIndexed(0x3D4, 0x0D, static_cast<uint8_t>(page));
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * kPageBytes * 4);
}

BENCHMARK(ScanoutMode12h);
BENCHMARK(ScanoutModeX);
BENCHMARK(ModeXPageFlipDrawn)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModeXPageFlipLatchCopy)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvan::bench
