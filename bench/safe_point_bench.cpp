// The cost of a safe point, a program's port read (61h), with nothing of
// the program's installed, with a mouse event handler (no events), and with
// timer and keyboard handlers: what a polling loop pays for each.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "platform/emulated/client_interface.h"
#include "platform/emulated/emulated_pc.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

using emulated::EmulatedPc;

void handler() {}

void pollPort(benchmark::State& state, EmulatedPc& pc) {
    for (auto _ : state) benchmark::DoNotOptimize(emulated::clientInPort(pc, 0x61));
}

void BM_SafePointNothingInstalled(benchmark::State& state) { pollPort(state, testing::startMachine()); }

void BM_SafePointMouseEventHandler(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    const uint32_t address = pc.callbacks().allocate([](RealModeCallRegs&) {});
    RealModeCallRegs r{};
    r.eax = 0x000C;
    r.ecx = 0x7F;
    r.es = static_cast<uint16_t>(address >> 16);
    r.edx = address & 0xFFFF;
    pc.realModeInterrupt(0x33, r);
    pollPort(state, pc);
}

void BM_SafePointTimerAndKeyboardHandlers(benchmark::State& state) {
    EmulatedPc& pc = testing::startMachine();
    pc.interrupts().setVector(0x08, &handler);
    pc.interrupts().setVector(0x09, &handler);
    pollPort(state, pc);
}

BENCHMARK(BM_SafePointNothingInstalled);
BENCHMARK(BM_SafePointMouseEventHandler);
BENCHMARK(BM_SafePointTimerAndKeyboardHandlers);

}  // namespace
}  // namespace quorvan::bench
