// The monitor picture of text mode 3 (720 x 400, 9-dot cells drawn from the
// planes and the font in plane 2) and of mode 07h, converted to XRGB8888 as
// the window does, with random characters and attributes; the cursor shown.
#include <benchmark/benchmark.h>

#include <random>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "scanout_frames.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

void TextModeScanoutXrgb8888(benchmark::State& st) {
    emulated::EmulatedPc& pc = testing::startMachineWithManualClock();
    const uint8_t mode = static_cast<uint8_t>(st.range(0));
    RealModeCallRegs regs{};
    regs.eax = mode;
    pc.videoInterrupt(regs);
    std::mt19937 rng(5);
    const uint32_t screen = mode == 7 ? emulated::kMonoTextBuffer : emulated::kColorTextBuffer;
    for (uint32_t i = 0; i < 4000; ++i) pc.memory().conventional[screen + i] = static_cast<uint8_t>(rng());
    scanoutFrames(st, pc);
}
BENCHMARK(TextModeScanoutXrgb8888)->Arg(3)->Arg(7)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvan::bench
