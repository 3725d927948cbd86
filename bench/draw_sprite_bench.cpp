// Sprites with about half their pixels transparent, at random.
//
// - Every width from 1 to 300, 16 rows: PUTSPR beside a row-wise memcpy of
//   the same rows (the limit: a sprite moves as many bytes).
// - Squares of 8 to 256 pixels, whole and clipped to their bottom right
//   quarter by the clip rectangle: PUTSPR beside SDL2's colour-keyed blit of
//   the same sprite (clipped by SDL's clip rectangle) and beside the memcpy.
// - The portable row loop over the same rows.
// - PUTSPR's body without the entry point's check of the calling thread,
//   beside PUTSPR itself: what that check costs.
// Positions walk over the frame so that alignments vary and the sprite stays
// inside the frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "draw/sprite_drawing.h"
#include "draw/sprite_rows.h"
#include "draw_bench_machine.h"

namespace quorvan::bench {
namespace {

constexpr int kFrameWidth = 640, kFrameHeight = 480, kRows = 16;

struct Walk {
    int w, h, spriteW, spriteH, x = 0, y = 0;
    // Steps of 37 and 13 pixels, wrapped without a division, which would
    // cost as much as drawing a small sprite.
    void next() {
        x += 37;
        x = x >= w - spriteW ? x - (w - spriteW) : x;
        y += 13;
        y = y >= h - spriteH ? y - (h - spriteH) : y;
    }
};

void setBytes(benchmark::State& st, int64_t perCall) { st.SetBytesProcessed(int64_t(st.iterations()) * perCall); }

void PutSpriteWidth(benchmark::State& st) {
    const int n = int(st.range(0));
    std::span<uint8_t> frame = startFrame(kFrameWidth, kFrameHeight);
    std::vector<uint8_t> sprite = randomBlock(int16_t(n), kRows, 50);
    Walk walk{kFrameWidth, kFrameHeight, n, kRows};
    for (auto _ : st) {
        PUTSPR(int16_t(walk.x), int16_t(walk.y), sprite.data());
        walk.next();
    }
    benchmark::DoNotOptimize(frame.data());
    setBytes(st, int64_t{n} * kRows);
}

void RowMemcpyWidth(benchmark::State& st) {
    const int n = int(st.range(0));
    std::span<uint8_t> frame = startFrame(kFrameWidth, kFrameHeight);
    std::vector<uint8_t> sprite = randomBlock(int16_t(n), kRows, 50);
    Walk walk{kFrameWidth, kFrameHeight, n, kRows};
    for (auto _ : st) {
        uint8_t* d = frame.data() + size_t(walk.y) * kFrameWidth + walk.x;
        for (int r = 0; r < kRows; ++r)
            std::memcpy(d + size_t(r) * kFrameWidth, sprite.data() + 4 + size_t(r) * n, size_t(n));
        benchmark::ClobberMemory();
        walk.next();
    }
    setBytes(st, int64_t{n} * kRows);
}

// Squares: range(0) the side, range(1) 1 when clipped to the bottom right
// quarter (the clip rectangle's corner at the sprite's centre).
struct Square {
    int n;
    bool clipped;
    int shown() const { return clipped ? n - n / 2 : n; }
    int skip() const { return clipped ? n / 2 : 0; }
};

Square square(const benchmark::State& st) { return {int(st.range(0)), st.range(1) != 0}; }

void PutSpriteSquare(benchmark::State& st) {
    const Square s = square(st);
    std::span<uint8_t> frame = startFrame(kFrameWidth, kFrameHeight);
    std::vector<uint8_t> sprite = randomBlock(int16_t(s.n), int16_t(s.n), 50);
    Walk walk{kFrameWidth, kFrameHeight, s.n, s.n};
    for (auto _ : st) {
        if (s.clipped) SETCLIP(int16_t(walk.x + s.skip()), int16_t(walk.y + s.skip()), kFrameWidth, kFrameHeight);
        PUTSPR(int16_t(walk.x), int16_t(walk.y), sprite.data());
        walk.next();
    }
    benchmark::DoNotOptimize(frame.data());
    setBytes(st, int64_t{s.shown()} * s.shown());
}

void SdlColourKeySquare(benchmark::State& st) {
    const Square s = square(st);
    HostSurface screen(kFrameWidth, kFrameHeight);
    std::vector<uint8_t> sprite = randomBlock(int16_t(s.n), int16_t(s.n), 50);
    SDL_Surface* source =
        SDL_CreateRGBSurfaceWithFormatFrom(sprite.data() + 4, s.n, s.n, 8, s.n, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(source, screen.palette);
    SDL_SetColorKey(source, SDL_TRUE, 0);
    Walk walk{kFrameWidth, kFrameHeight, s.n, s.n};
    for (auto _ : st) {
        if (s.clipped) {
            SDL_Rect clip{walk.x + s.skip(), walk.y + s.skip(), kFrameWidth, kFrameHeight};
            SDL_SetClipRect(screen.surface, &clip);
        }
        SDL_Rect at{walk.x, walk.y, 0, 0};
        SDL_BlitSurface(source, nullptr, screen.surface, &at);
        walk.next();
    }
    benchmark::DoNotOptimize(screen.pixels.data());
    SDL_FreeSurface(source);
    setBytes(st, int64_t{s.shown()} * s.shown());
}

void RowMemcpySquare(benchmark::State& st) {
    const Square s = square(st);
    std::span<uint8_t> frame = startFrame(kFrameWidth, kFrameHeight);
    std::vector<uint8_t> sprite = randomBlock(int16_t(s.n), int16_t(s.n), 50);
    Walk walk{kFrameWidth, kFrameHeight, s.n, s.n};
    const int shown = s.shown(), skip = s.skip();
    for (auto _ : st) {
        uint8_t* d = frame.data() + size_t(walk.y + skip) * kFrameWidth + walk.x + skip;
        const uint8_t* from = sprite.data() + 4 + size_t(skip) * s.n + skip;
        for (int r = 0; r < shown; ++r)
            std::memcpy(d + size_t(r) * kFrameWidth, from + size_t(r) * s.n, size_t(shown));
        benchmark::ClobberMemory();
        walk.next();
    }
    setBytes(st, int64_t{shown} * shown);
}

// The portable loop, one test per pixel, over the rows of a square.
void SpriteRowsPortable(benchmark::State& st) {
    const Square s = square(st);
    std::span<uint8_t> frame = startFrame(kFrameWidth, kFrameHeight);
    std::vector<uint8_t> sprite = randomBlock(int16_t(s.n), int16_t(s.n), 50);
    const draw::SpriteRowKernel& portable = draw::spriteRowKernels()[0];
    Walk walk{kFrameWidth, kFrameHeight, s.n, s.n};
    for (auto _ : st) {
        portable.drawRows(frame.data() + size_t(walk.y) * kFrameWidth + walk.x, kFrameWidth, sprite.data() + 4,
                          size_t(s.n), uint32_t(s.n), uint32_t(s.n));
        benchmark::ClobberMemory();
        walk.next();
    }
    setBytes(st, int64_t{s.n} * s.n);
}

// What PUTSPR does after its entry check, for squares.
void SpriteWithoutEntryCheck(benchmark::State& st) {
    const Square s = square(st);
    std::span<uint8_t> frame = startFrame(kFrameWidth, kFrameHeight);
    std::vector<uint8_t> sprite = randomBlock(int16_t(s.n), int16_t(s.n), 50);
    Walk walk{kFrameWidth, kFrameHeight, s.n, s.n};
    for (auto _ : st) {
        draw::drawSprite(int16_t(walk.x), int16_t(walk.y), sprite.data(), draw::currentClip());
        walk.next();
    }
    benchmark::DoNotOptimize(frame.data());
    setBytes(st, int64_t{s.n} * s.n);
}

void everyWidth(benchmark::internal::Benchmark* b) {
    for (int n = 1; n <= 300; ++n) b->Arg(n);
}

void squares(benchmark::internal::Benchmark* b) {
    for (int n : {8, 16, 32, 64, 256}) b->Args({n, 0});
    for (int n : {8, 16}) b->Args({n, 1});
}

BENCHMARK(PutSpriteWidth)->Apply(everyWidth);
BENCHMARK(RowMemcpyWidth)->Apply(everyWidth);
BENCHMARK(PutSpriteSquare)->Apply(squares);
BENCHMARK(SdlColourKeySquare)->Apply(squares);
BENCHMARK(RowMemcpySquare)->Apply(squares);
BENCHMARK(SpriteWithoutEntryCheck)->Args({8, 0})->Args({16, 0});
BENCHMARK(SpriteRowsPortable)->Args({32, 0})->Args({256, 0});

}  // namespace
}  // namespace quorvan::bench
