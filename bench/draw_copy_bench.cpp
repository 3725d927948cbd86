// Block copies: a full-screen PUTIMAGE and GETIMAGE beside a row-wise memcpy
// of the same bytes between the same kinds of memory, and a sweep of the
// source's page offset and the block's place in video memory with both ways
// of copying beside the library's choice.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "draw_bench_machine.h"

namespace quorvan::bench {
namespace {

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
// each other directly) and read back from there. Each way copies the same
// bytes between the same places: the library's PUTIMAGE or GETIMAGE, a
// memcpy per row, and one memcpy of the whole block.
enum class Way { kLibrary, kRows, kWhole };

struct SweepBlock {
    explicit SweepBlock(size_t bytes) : base(static_cast<uint8_t*>(std::aligned_alloc(4096, bytes + 3 * 4096))) {}
    ~SweepBlock() { std::free(base); }
    SweepBlock(const SweepBlock&) = delete;
    SweepBlock& operator=(const SweepBlock&) = delete;
    uint8_t* base;
};

void copySweep(benchmark::State& st, bool put, Way way) {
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
    for (auto _ : st) {
        switch (way) {
            case Way::kLibrary:
                if (put) PUTIMAGE(x, y, block);
                else GETIMAGE(x, y, int16_t(x + w - 1), int16_t(y + h - 1), block);
                break;
            case Way::kRows:
                for (int row = 0; row < h; ++row) {
                    if (put) std::memcpy(screen + size_t(row) * w, pixels + size_t(row) * w, w);
                    else std::memcpy(pixels + size_t(row) * w, screen + size_t(row) * w, w);
                }
                break;
            case Way::kWhole:
                if (put) std::memcpy(screen, pixels, bytes);
                else std::memcpy(pixels, screen, bytes);
                break;
        }
        benchmark::ClobberMemory();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * int64_t(bytes));
    st.counters["distance"] = double((reinterpret_cast<uintptr_t>(put ? screen : pixels) -
                                      reinterpret_cast<uintptr_t>(put ? pixels : screen)) & 4095);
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

void PutImageSweep(benchmark::State& st) { copySweep(st, true, Way::kLibrary); }
void PutRowsSweep(benchmark::State& st) { copySweep(st, true, Way::kRows); }
void PutWholeSweep(benchmark::State& st) { copySweep(st, true, Way::kWhole); }
void GetImageSweep(benchmark::State& st) { copySweep(st, false, Way::kLibrary); }
void GetRowsSweep(benchmark::State& st) { copySweep(st, false, Way::kRows); }
void GetWholeSweep(benchmark::State& st) { copySweep(st, false, Way::kWhole); }
BENCHMARK(PutImageSweep)->Apply(sweepArgs)->MinTime(0.01);
BENCHMARK(PutRowsSweep)->Apply(sweepArgs)->MinTime(0.01);
BENCHMARK(PutWholeSweep)->Apply(sweepArgs)->MinTime(0.01);
BENCHMARK(GetImageSweep)->Apply(sweepArgs)->MinTime(0.01);
BENCHMARK(GetRowsSweep)->Apply(sweepArgs)->MinTime(0.01);
BENCHMARK(GetWholeSweep)->Apply(sweepArgs)->MinTime(0.01);

}  // namespace
}  // namespace quorvan::bench
