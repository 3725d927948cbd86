// The monitor picture of a VBE mode converted to XRGB8888 (the window) and
// RGB24 (PNG files), beside SDL2's SDL_BlitSurface of an 8-bit surface with
// the same pixels and palette to XRGB8888 and RGB24 surfaces, and beside a
// memcpy of the XRGB8888 output, the floor for any conversion. Frames of
// random indices; the conversion of a taken snapshot (what the window does)
// and the snapshot itself are measured as well.
#include <benchmark/benchmark.h>

#include <SDL2/SDL.h>

#include <cstring>
#include <random>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/pixel_formats.h"
#include "platform/emulated/scanout.h"
#include "support/test_machine.h"

namespace quorvan::bench {
namespace {

uint16_t modeOfSize(int width) {
    switch (width) {
        case 640: return 0x101;
        case 800: return 0x103;
        case 1024: return 0x105;
        default: return 0x107;
    }
}

// A machine in the VBE mode of the size, its frame of random indices.
emulated::EmulatedPc& startPicture(int width, int height) {
    std::span<uint8_t> video = testing::startScreen(static_cast<int16_t>(width), static_cast<int16_t>(height),
                                                    testing::quietConfig(), modeOfSize(width));
    std::mt19937 rng(7);
    for (size_t i = 0; i < size_t(width) * height; ++i) video[i] = static_cast<uint8_t>(rng());
    return *emulated::EmulatedPc::current();
}

void setPixels(benchmark::State& st) {
    st.SetItemsProcessed(int64_t(st.iterations()) * st.range(0) * st.range(1));
}

void ScanoutXrgb8888(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    emulated::EmulatedPc& pc = startPicture(w, h);
    std::vector<uint32_t> out(size_t(w) * h);
    for (auto _ : st) {
        emulated::scanoutXrgb8888(pc, out.data(), size_t(w));
        benchmark::ClobberMemory();
    }
    setPixels(st);
}

void ScanoutRgb24(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    emulated::EmulatedPc& pc = startPicture(w, h);
    std::vector<uint8_t> out(size_t(w) * h * 3);
    for (auto _ : st) {
        emulated::scanoutRgb24(pc, out.data());
        benchmark::ClobberMemory();
    }
    setPixels(st);
}

// The window's conversion of a snapshot.
void SnapshotToXrgb8888(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    emulated::EmulatedPc& pc = startPicture(w, h);
    emulated::Snapshot snapshot;
    emulated::takeSnapshot(pc, snapshot);
    std::vector<uint32_t> out(size_t(w) * h);
    for (auto _ : st) {
        emulated::snapshotToXrgb8888(snapshot, out.data(), size_t(w));
        benchmark::ClobberMemory();
    }
    setPixels(st);
}

// The snapshot taken once per retrace: the shown indices and palette.
void TakeSnapshot(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    emulated::EmulatedPc& pc = startPicture(w, h);
    emulated::Snapshot snapshot;
    for (auto _ : st) {
        emulated::takeSnapshot(pc, snapshot);
        benchmark::ClobberMemory();
    }
    setPixels(st);
}

// SDL2: an 8-bit surface over the same indices, with the machine's colours.
void sdlBlit(benchmark::State& st, Uint32 format) {
    const int w = int(st.range(0)), h = int(st.range(1));
    emulated::EmulatedPc& pc = startPicture(w, h);
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(pc.memory().video.data(), w, h, 8, w,
                                                             SDL_PIXELFORMAT_INDEX8);
    const emulated::ShownPalette shown = emulated::shownPalette(pc);
    SDL_Color colors[256];
    for (int i = 0; i < 256; ++i) colors[i] = {shown[i].red, shown[i].green, shown[i].blue, 255};
    SDL_SetPaletteColors(source->format->palette, colors, 0, 256);
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, w, h, SDL_BITSPERPIXEL(format), format);
    for (auto _ : st) {
        SDL_BlitSurface(source, nullptr, target, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(target);
    SDL_FreeSurface(source);
    setPixels(st);
}

void SdlBlit8ToXrgb8888(benchmark::State& st) { sdlBlit(st, SDL_PIXELFORMAT_RGB888); }
void SdlBlit8ToRgb24(benchmark::State& st) { sdlBlit(st, SDL_PIXELFORMAT_RGB24); }

// The floor: copying the XRGB8888 output once.
void OutputMemcpy(benchmark::State& st) {
    const int w = int(st.range(0)), h = int(st.range(1));
    std::vector<uint32_t> from(size_t(w) * h, 0x00123456), to(size_t(w) * h);
    for (auto _ : st) {
        std::memcpy(to.data(), from.data(), to.size() * 4);
        benchmark::ClobberMemory();
    }
    setPixels(st);
}

void pictureSizes(benchmark::internal::Benchmark* b) {
    b->Args({640, 480})->Args({800, 600})->Args({1024, 768})->Args({1280, 1024});
}

BENCHMARK(ScanoutXrgb8888)->Apply(pictureSizes);
BENCHMARK(SnapshotToXrgb8888)->Apply(pictureSizes);
BENCHMARK(SdlBlit8ToXrgb8888)->Apply(pictureSizes);
BENCHMARK(ScanoutRgb24)->Apply(pictureSizes);
BENCHMARK(SdlBlit8ToRgb24)->Apply(pictureSizes);
BENCHMARK(OutputMemcpy)->Apply(pictureSizes);
BENCHMARK(TakeSnapshot)->Apply(pictureSizes);

}  // namespace
}  // namespace quorvan::bench
