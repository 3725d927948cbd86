// Sprites with about half their pixels transparent, at random: PUTSPR beside
// SDL2's colour-keyed blit of the same sprite and a row-wise memcpy of the
// same area; the portable row loop is measured as well.
#include <benchmark/benchmark.h>

#include <cstring>

#include "draw/sprite_rows.h"
#include "draw_bench_machine.h"

namespace quorvan::bench {
namespace {

// Positions walk over the frame so that the sprite is always wholly inside.
struct Walk {
    int w, h, size, x = 0, y = 0;
    void next() {
        x = (x + 37) % (w - size);
        y = (y + 13) % (h - size);
    }
};

void PutSprite(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1)), n = int(st.range(2));
    std::span<uint8_t> frame = startFrame(w, h);
    std::vector<uint8_t> sprite = randomBlock(int16_t(n), int16_t(n), 50);
    Walk walk{w, h, n};
    for (auto _ : st) {
        PUTSPR(int16_t(walk.x), int16_t(walk.y), sprite.data());
        walk.next();
    }
    benchmark::DoNotOptimize(frame.data());
    st.SetBytesProcessed(int64_t(st.iterations()) * n * n);
}

// The portable loop, one test per pixel, over the same rows.
void SpriteRowsPortable(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1)), n = int(st.range(2));
    std::span<uint8_t> frame = startFrame(w, h);
    std::vector<uint8_t> sprite = randomBlock(int16_t(n), int16_t(n), 50);
    draw::SpriteRowFunction portable = draw::spriteRowKernels()[0].draw;
    Walk walk{w, h, n};
    for (auto _ : st) {
        uint8_t* d = frame.data() + size_t(walk.y) * w + walk.x;
        for (int r = 0; r < n; ++r) portable(d + size_t(r) * w, sprite.data() + 4 + size_t(r) * n, uint32_t(n));
        benchmark::ClobberMemory();
        walk.next();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * n * n);
}

void SdlColourKeyBlit(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1)), n = int(st.range(2));
    HostSurface screen(w, h);
    std::vector<uint8_t> sprite = randomBlock(int16_t(n), int16_t(n), 50);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(sprite.data() + 4, n, n, 8, n, SDL_PIXELFORMAT_INDEX8);
    SDL_SetSurfacePalette(source, screen.palette);
    SDL_SetColorKey(source, SDL_TRUE, 0);
    Walk walk{w, h, n};
    for (auto _ : st) {
        SDL_Rect at{walk.x, walk.y, 0, 0};
        SDL_BlitSurface(source, nullptr, screen.surface, &at);
        walk.next();
    }
    benchmark::DoNotOptimize(screen.pixels.data());
    SDL_FreeSurface(source);
    st.SetBytesProcessed(int64_t(st.iterations()) * n * n);
}

void SpriteAreaMemcpy(benchmark::State& st) {
    int w = int(st.range(0)), h = int(st.range(1)), n = int(st.range(2));
    std::span<uint8_t> frame = startFrame(w, h);
    std::vector<uint8_t> sprite = randomBlock(int16_t(n), int16_t(n), 50);
    Walk walk{w, h, n};
    for (auto _ : st) {
        uint8_t* d = frame.data() + size_t(walk.y) * w + walk.x;
        for (int r = 0; r < n; ++r) std::memcpy(d + size_t(r) * w, sprite.data() + 4 + size_t(r) * n, n);
        benchmark::ClobberMemory();
        walk.next();
    }
    st.SetBytesProcessed(int64_t(st.iterations()) * n * n);
}

void spriteArgs(benchmark::internal::Benchmark* b) {
    for (auto [w, h] : {std::pair{640, 480}, {1024, 768}})
        for (int n : {32, 64, 256}) b->Args({w, h, n});
}

BENCHMARK(PutSprite)->Apply(spriteArgs);
BENCHMARK(SdlColourKeyBlit)->Apply(spriteArgs);
BENCHMARK(SpriteAreaMemcpy)->Apply(spriteArgs);
BENCHMARK(SpriteRowsPortable)->Apply(spriteArgs);

}  // namespace
}  // namespace quorvan::bench
