// The costs of reaching the emulated devices: a port read or write as the
// library makes it (3DAh polled for the retrace, 3C9h written entry by entry
// and as a whole palette) and as a DOS program makes it (which first asks
// whether a device is there), and an interrupt as a program issues it.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "platform/emulated/client_interface.h"
#include "platform/emulated/emulated_pc.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

using emulated::EmulatedPc;

void BM_PortPollInputStatus(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    for (auto _ : state) benchmark::DoNotOptimize(pc.inPort(0x3DA));
}

void BM_PortWriteDacData(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    pc.outPort(0x3C8, 0);
    uint8_t value = 0;
    for (auto _ : state) {
        pc.outPort(0x3C9, value);
        value = static_cast<uint8_t>((value + 1) & 0x3F);
    }
}

void BM_PortWritePalette(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    std::array<uint8_t, 768> palette{};
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i & 0x3F);
    for (auto _ : state) {
        pc.outPort(0x3C8, 0);
        pc.outPortString(0x3C9, palette);
        benchmark::ClobberMemory();
    }
}

void BM_PortReadPalette(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    std::array<uint8_t, 768> palette{};
    for (auto _ : state) {
        pc.outPort(0x3C7, 0);
        pc.inPortString(0x3C9, palette);
        benchmark::DoNotOptimize(palette.data());
    }
}

void BM_PortCrtcRegister(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    for (auto _ : state) {
        pc.outPort(0x3D4, 0x13);
        benchmark::DoNotOptimize(pc.inPort(0x3D5));
    }
}

void BM_ClientPollInputStatus(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    for (auto _ : state) benchmark::DoNotOptimize(emulated::clientInPort(pc, 0x3DA));
}

void BM_ClientWriteDacData(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    emulated::clientOutPort(pc, 0x3C8, 0);
    uint8_t value = 0;
    for (auto _ : state) {
        emulated::clientOutPort(pc, 0x3C9, value);
        value = static_cast<uint8_t>((value + 1) & 0x3F);
    }
}

// Interrupt `vector` with AX = `ax`, over and over.
void clientInterrupts(benchmark::State& state, int vector, uint32_t ax) {
    EmulatedPc& pc = testing::startMachine();
    for (auto _ : state) {
        emulated::ClientRegs r;
        r.eax = ax;
        emulated::clientInterrupt(pc, vector, r);
        benchmark::DoNotOptimize(r.ebx);
    }
}

// 4F03h and DPMI 0400h, the cheapest functions of each, so the dispatch shows.
void BM_ClientInterrupt10(benchmark::State& state) { clientInterrupts(state, 0x10, 0x4F03); }
void BM_ClientInterrupt31(benchmark::State& state) { clientInterrupts(state, 0x31, 0x0400); }

BENCHMARK(BM_PortPollInputStatus);
BENCHMARK(BM_PortWriteDacData);
BENCHMARK(BM_PortWritePalette);
BENCHMARK(BM_PortReadPalette);
BENCHMARK(BM_PortCrtcRegister);
BENCHMARK(BM_ClientPollInputStatus);
BENCHMARK(BM_ClientWriteDacData);
BENCHMARK(BM_ClientInterrupt10);
BENCHMARK(BM_ClientInterrupt31);

}  // namespace
}  // namespace quorvan::bench
