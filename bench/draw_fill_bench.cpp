// Fills: CLEAR and a full-screen BAR beside memset of the same bytes; short
// HLINE and BAR calls beside SDL_FillRect of the same rectangles.
#include <benchmark/benchmark.h>

#include <cstring>

#include "draw_bench_machine.h"

namespace quorvan::bench {
namespace {

// Measures filling at two scales. The whole-frame benchmarks change the colour on every pass and
// report bytes per second; the short ones move a small rectangle about the frame and report calls
// per second, since there the cost of a call matters more than its bytes. The library and memset
// draw into the emulated frame buffer, while SDL fills a host surface of the same size and needs
// no machine.
void Clear(benchmark::State& st) {
    std::span<uint8_t> frame = startFrame(int(st.range(0)), int(st.range(1)));
    uint8_t c = 0;
    for (auto _ : st) {
        SETCOL(++c);
        CLEAR();
        benchmark::DoNotOptimize(frame.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(frame.size()));
}

void FullScreenBar(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1));
    std::span<uint8_t> frame = startFrame(w, h);
    uint8_t c = 0;
    for (auto _ : st) {
        SETCOL(++c);
        BAR(0, 0, int16_t(w - 1), int16_t(h - 1));
        benchmark::DoNotOptimize(frame.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(frame.size()));
}

// Baseline: one memset over the frame buffer.
void FrameMemset(benchmark::State& st) {
    std::span<uint8_t> frame = startFrame(int(st.range(0)), int(st.range(1)));
    uint8_t c = 0;
    for (auto _ : st) {
        // The 8-bit counter wraps from 255 to 0, so successive passes write different values.
        std::memset(frame.data(), ++c, frame.size());
        benchmark::DoNotOptimize(frame.data());
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(frame.size()));
}

// Baseline: SDL_FillRect of the whole frame (host memory of the same size).
void FrameSdlFillRect(benchmark::State& st) {
    HostSurface host(int(st.range(0)), int(st.range(1)));
    uint8_t c = 0;
    for (auto _ : st) {
        // A null rectangle means the whole surface; on this 8-bit surface the colour argument is a
        // palette index.
        SDL_FillRect(host.surface, nullptr, ++c);
        benchmark::DoNotOptimize(host.pixels.data());
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(host.pixels.size()));
}

// Short fills at a walking position: args are frame width, height, run width, rows.
void ShortBar(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1)), cols = int(st.range(2)), rows = int(st.range(3));
    startFrame(w, h);
    int x = 0, y = 0;
    for (auto _ : st) {
        SETCOL(uint8_t(x));
        // Both calls take inclusive ends: x = 37 with cols = 8 covers columns 37 to 44.
        if (rows == 1)
            HLINE(int16_t(x), int16_t(x + cols - 1), int16_t(y));
        else
            BAR(int16_t(x), int16_t(y), int16_t(x + cols - 1), int16_t(y + rows - 1));
        // The remainder keeps x below w - cols, so the fill stays inside the frame; cols must be
        // smaller than w, or the divisor is not positive. With w = 640 and cols = 8, x = 629 steps
        // to 666 % 632 = 34.
        x = (x + 37) % (w - cols);
        y = (y + 13) % (h - rows);
    }
    st.SetItemsProcessed(int64_t(st.iterations()));
}

void ShortSdlFillRect(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1)), cols = int(st.range(2)), rows = int(st.range(3));
    HostSurface host(w, h);
    int x = 0, y = 0;
    for (auto _ : st) {
        // SDL takes a size instead of a far corner, so cols and rows go in without the - 1. The
        // steps below match ShortBar's, which gives both the same sequence of positions.
        SDL_Rect r{x, y, cols, rows};
        SDL_FillRect(host.surface, &r, uint8_t(x));
        x = (x + 37) % (w - cols);
        y = (y + 13) % (h - rows);
    }
    benchmark::DoNotOptimize(host.pixels.data());
    st.SetItemsProcessed(int64_t(st.iterations()));
}

void shortArgs(benchmark::internal::Benchmark* b) {
    // Two frame sizes times four shapes give eight runs; the shapes with one row make ShortBar
    // take its HLINE branch.
    for (auto [w, h] : {std::pair{640, 480}, {1024, 768}})
        for (auto [cols, rows] : {std::pair{8, 1}, {32, 1}, {8, 8}, {16, 16}}) b->Args({w, h, cols, rows});
}

BENCHMARK(Clear)->Apply(frameArgs);
BENCHMARK(FullScreenBar)->Apply(frameArgs);
BENCHMARK(FrameMemset)->Apply(frameArgs);
BENCHMARK(FrameSdlFillRect)->Apply(frameArgs);
BENCHMARK(ShortBar)->Apply(shortArgs);
BENCHMARK(ShortSdlFillRect)->Apply(shortArgs);

}  // namespace
}  // namespace quorvan::bench
