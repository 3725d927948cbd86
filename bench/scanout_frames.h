// The scan-out benchmarks' loop: whole frames of the machine's picture as
// it stands, to XRGB8888.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"

namespace quorvan::bench {

inline void scanoutFrames(benchmark::State& st, emulated::EmulatedPc& pc) {
    uint16_t w = 0, h = 0;
    emulated::pictureSize(pc, w, h);
    std::vector<uint32_t> out(size_t{w} * h);
    for (auto _ : st) {
        emulated::scanoutXrgb8888(pc, out.data(), w);
        benchmark::ClobberMemory();
    }
    st.SetItemsProcessed(int64_t(st.iterations()) * w * h);
}

}  // namespace quorvan::bench
