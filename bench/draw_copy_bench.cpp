// Block copies: a full-screen PUTIMAGE and GETIMAGE beside a row-wise memcpy
// of the same bytes between the same kinds of memory, and a sweep of the
// source's page offset and the block's place in video memory with both ways
// of copying beside the library's choice.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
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

// The sweep: a 640 x 480 block whose pixels start `offset` bytes into a page
// (0-4095), put at column `x` of line `y` of the screen (so the rows follow
// each other directly) and read back from there. Each iteration copies the
// same bytes between the same places three ways in turn, timed one by one:
// the library's PUTIMAGE or GETIMAGE, a memcpy per row, and one memcpy of the
// whole block. The counters give each way's fastest time and the library's
// speed against the faster of the other two (1 = as fast); taking the three
// side by side keeps a busy machine's noise out of the comparison.
struct SweepBlock {
    explicit SweepBlock(size_t bytes) : base(static_cast<uint8_t*>(std::aligned_alloc(4096, bytes + 3 * 4096))) {}
    ~SweepBlock() { std::free(base); }
    SweepBlock(const SweepBlock&) = delete;
    SweepBlock& operator=(const SweepBlock&) = delete;
    uint8_t* base;
};

template <typename Copy>
double nanoseconds(Copy&& copy) {
    const auto began = std::chrono::steady_clock::now();
    copy();
    benchmark::ClobberMemory();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - began).count();
}

void copySweep(benchmark::State& st, bool put) {
    constexpr int w = 640, h = 480;
    const size_t offset = size_t(st.range(0));
    const int16_t x = int16_t(st.range(1)), y = int16_t(st.range(2));
    std::span<uint8_t> frame = startFrame(w, h);
    uint8_t* screen = frame.data() + size_t(y) * w + size_t(x);
    const size_t bytes = size_t(w) * h;
    SweepBlock buffer(bytes);
    uint8_t* block = buffer.base + 4096 + offset - 4;  // the pixels at `offset` in their page
    const int16_t width = w, height = h;
    std::memcpy(block, &width, 2);
    std::memcpy(block + 2, &height, 2);
    std::memset(block + 4, 7, bytes);
    uint8_t* pixels = block + 4;
    uint8_t* to = put ? screen : pixels;
    const uint8_t* from = put ? pixels : screen;
    double library = 1e18, rows = 1e18, whole = 1e18;
    for (auto _ : st) {
        const double l = nanoseconds([&] {
            if (put) PUTIMAGE(x, y, block);
            else GETIMAGE(x, y, int16_t(x + w - 1), int16_t(y + h - 1), block);
        });
        const double r = nanoseconds([&] {
            for (int row = 0; row < h; ++row) std::memcpy(to + size_t(row) * w, from + size_t(row) * w, w);
        });
        const double o = nanoseconds([&] { std::memcpy(to, from, bytes); });
        library = std::min(library, l);
        rows = std::min(rows, r);
        whole = std::min(whole, o);
        st.SetIterationTime((l + r + o) * 1e-9);
    }
    st.counters["library_ns"] = library;
    st.counters["rows_ns"] = rows;
    st.counters["whole_ns"] = whole;
    st.counters["vs_faster"] = std::min(rows, whole) / library;
    st.counters["distance"] = double((reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from)) & 4095);
}

// Source offsets in steps of 67, which meet every residue modulo 64 and
// spread over the page; placements at columns 0, 1, 63 and 333 of lines 0
// and 3.
void sweepArgs(benchmark::internal::Benchmark* b) {
    for (int offset = 0; offset < 4096; offset += 67) {
        for (int x : {0, 1, 63, 333}) {
            for (int y : {0, 3}) b->Args({offset, x, y});
        }
    }
    b->ArgNames({"offset", "x", "y"});
}

// Every source offset 0-4095 at the top left of the screen (several minutes:
// --benchmark_filter=EveryOffset).
void everyOffsetArgs(benchmark::internal::Benchmark* b) {
    for (int offset = 0; offset < 4096; ++offset) b->Args({offset, 0, 0});
    b->ArgNames({"offset", "x", "y"});
}

void PutImageSweep(benchmark::State& st) { copySweep(st, true); }
void GetImageSweep(benchmark::State& st) { copySweep(st, false); }
BENCHMARK(PutImageSweep)->Apply(sweepArgs)->UseManualTime()->MinTime(0.02);
BENCHMARK(GetImageSweep)->Apply(sweepArgs)->UseManualTime()->MinTime(0.02);
BENCHMARK(PutImageSweep)->Name("PutImageEveryOffset")->Apply(everyOffsetArgs)->UseManualTime()->MinTime(0.005);
BENCHMARK(GetImageSweep)->Name("GetImageEveryOffset")->Apply(everyOffsetArgs)->UseManualTime()->MinTime(0.005);

}  // namespace
}  // namespace quorvan::bench
