// The banked modes' costs: a picture of a banked 640 x 480 mode (the A000h
// window made to agree with video memory first) beside the same picture of
// the linear mode, and a 4F05h bank switch beside copying the 64 KB window
// once.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

emulated::EmulatedPc& startMode(uint16_t mode) {
    emulated::EmulatedPc& pc = testing::startMachine();
    RealModeCallRegs r{};
    r.eax = 0x4F02;
    r.ebx = mode;
    pc.videoInterrupt(r);
    std::mt19937 rng(7);
    for (uint32_t i = 0; i < 640 * 480; ++i) pc.memory().video[i] = static_cast<uint8_t>(rng());
    return pc;
}

void snapshotOf(benchmark::State& state, uint16_t mode) {
    emulated::EmulatedPc& pc = startMode(mode);
    emulated::Snapshot snapshot;
    for (auto _ : state) {
        emulated::takeSnapshot(pc, snapshot);
        benchmark::DoNotOptimize(snapshot.indices.data());
    }
}

void BM_SnapshotLinear101h(benchmark::State& state) { snapshotOf(state, 0x4101); }
void BM_SnapshotBanked101h(benchmark::State& state) { snapshotOf(state, 0x0101); }

void BM_BankSwitch(benchmark::State& state) {
    emulated::EmulatedPc& pc = startMode(0x0101);
    uint32_t bank = 0;
    for (auto _ : state) {
        RealModeCallRegs r{};
        r.eax = 0x4F05;
        r.edx = bank ^= 1;
        pc.videoInterrupt(r);
        benchmark::DoNotOptimize(r.eax);
    }
}

void BM_WindowMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(0x10000, 1), to(0x10000);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), to.size());
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

BENCHMARK(BM_SnapshotLinear101h);
BENCHMARK(BM_SnapshotBanked101h);
BENCHMARK(BM_BankSwitch);
BENCHMARK(BM_WindowMemcpy);

}  // namespace
}  // namespace quorvan::bench
