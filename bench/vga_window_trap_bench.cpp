// Mode X through plain pointers into the A000h window, the way DOS programs
// wrote it: a page drawn plane by plane (76 800 byte writes under the map
// mask) and a page copied through the latches (write mode 1), each a loop of
// byte accesses that faults once and runs emulated from there
// (vga_window_trap.h). The same work through the VGA memory calls is in
// vga_planes_bench.cpp.
#include <benchmark/benchmark.h>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/vga_window_trap.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

constexpr uint32_t kPageBytes = 320 * 240 / 4;

void outIndexed(uint16_t port, uint8_t index, uint8_t value) {
    qv_machine_outp(port, index);
    qv_machine_outp(static_cast<uint16_t>(port + 1), value);
}

volatile uint8_t* modeXWindow(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachine();
    SETMODE(0x13);
    outIndexed(0x3C4, 0x04, 0x06);  // unchained
    if (!pc.windowTrap().armed()) st.SkipWithError("this build keeps the window plain memory");
    return pc.memory().conventional.data() + 0xA0000;
}

void ModeXFrameThroughPointer(benchmark::State& st) {
    volatile uint8_t* window = modeXWindow(st);
    uint32_t page = 0;
    uint8_t colour = 0;
    for (auto _ : st) {
        page ^= kPageBytes;
        for (unsigned plane = 0; plane < 4; ++plane) {
            outIndexed(0x3C4, 0x02, static_cast<uint8_t>(1u << plane));
            for (uint32_t i = 0; i < kPageBytes; ++i) window[page + i] = static_cast<uint8_t>(colour + i);
        }
        ++colour;
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * kPageBytes * 4);
}

void ModeXLatchCopyThroughPointer(benchmark::State& st) {
    volatile uint8_t* window = modeXWindow(st);
    outIndexed(0x3C4, 0x02, 0x0F);
    outIndexed(0x3CE, 0x05, 0x41);  // write mode 1
    uint32_t page = 0;
    for (auto _ : st) {
        const uint32_t from = page;
        page ^= kPageBytes;
        for (uint32_t i = 0; i < kPageBytes; ++i) window[page + i] = window[from + i];
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * kPageBytes * 4);
}

// The same copy as `rep movsb` (what memcpy and movedata become).
void ModeXLatchCopyRepMovsb(benchmark::State& st) {
    volatile uint8_t* window = modeXWindow(st);
    outIndexed(0x3C4, 0x02, 0x0F);
    outIndexed(0x3CE, 0x05, 0x41);
    uint32_t page = 0;
    for (auto _ : st) {
        const volatile uint8_t* s = window + page;
        page ^= kPageBytes;
        volatile uint8_t* d = window + page;
        uint64_t c = kPageBytes;
        asm volatile("rep movsb" : "+S"(s), "+D"(d), "+c"(c) : : "memory");
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * kPageBytes * 4);
}

BENCHMARK(ModeXFrameThroughPointer)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModeXLatchCopyThroughPointer)->Unit(benchmark::kMicrosecond);
BENCHMARK(ModeXLatchCopyRepMovsb)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvan::bench
