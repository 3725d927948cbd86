// Block copies: a full-screen PUTIMAGE and GETIMAGE beside a row-wise memcpy
// of the same bytes between the same kinds of memory.
#include <benchmark/benchmark.h>

#include <cstring>

#include "draw_bench_machine.h"

namespace quorvan::bench {
namespace {

// Times whole-frame transfers between the mapped frame buffer and a host block, in both
// directions, through the library's calls and through plain memcpy loops. Every benchmark starts a
// new machine and prepares its block before the timed loop, so the setup stays out of the
// measurement. All of them report the frame's bytes per pass without the block's 4-byte header,
// 307200 at 640 x 480, which keeps the rates comparable.
void PutImage(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1));
    std::span<uint8_t> frame = startFrame(w, h);
    std::vector<uint8_t> image = randomBlock(int16_t(w), int16_t(h), 0);
    for (auto _ : st) {
        PUTIMAGE(0, 0, image.data());
        benchmark::DoNotOptimize(frame.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(frame.size()));
}

void GetImage(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1));
    std::span<uint8_t> frame = startFrame(w, h);
    std::vector<uint8_t> image(4 + frame.size());
    for (auto _ : st) {
        // The far corner is inclusive: a 640 x 480 frame is read up to (639, 479).
        GETIMAGE(0, 0, int16_t(w - 1), int16_t(h - 1), image.data());
        benchmark::DoNotOptimize(image.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(frame.size()));
}

// Baselines: memcpy row by row, block to frame and frame to block.
void RowMemcpyToFrame(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1));
    std::span<uint8_t> frame = startFrame(w, h);
    std::vector<uint8_t> image = randomBlock(int16_t(w), int16_t(h), 0);
    for (auto _ : st) {
        // Pixels start behind the two 16-bit sizes, so at width 640 row 1 goes from block offset
        // 644 to frame offset 640.
        for (int y = 0; y < h; ++y) std::memcpy(frame.data() + size_t(y) * w, image.data() + 4 + size_t(y) * w, w);
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(frame.size()));
}

void RowMemcpyFromFrame(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1));
    std::span<uint8_t> frame = startFrame(w, h);
    std::vector<uint8_t> image(4 + frame.size());
    for (auto _ : st) {
        for (int y = 0; y < h; ++y) std::memcpy(image.data() + 4 + size_t(y) * w, frame.data() + size_t(y) * w, w);
        benchmark::DoNotOptimize(image.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(frame.size()));
}

BENCHMARK(PutImage)->Apply(frameArgs);
BENCHMARK(RowMemcpyToFrame)->Apply(frameArgs);
BENCHMARK(GetImage)->Apply(frameArgs);
BENCHMARK(RowMemcpyFromFrame)->Apply(frameArgs);

}  // namespace
}  // namespace quorvan::bench
