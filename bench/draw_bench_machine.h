// A fresh emulated PC in a 256-colour VBE mode with the frame buffer mapped,
// for the drawing benchmarks, and the host-side baselines they compare with.
#pragma once

#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <span>
#include <vector>

#include "support/test_machine.h"
#include "quorvan.h"
#include "quorvan/machine.h"

namespace quorvan::bench {

// The VBE mode of a frame size: 101h for 640 x 480, 105h for 1024 x 768.
inline uint16_t modeFor(int width) { return width == 1024 ? 0x105 : 0x101; }

// Starts the library on a new machine in the mode of `width` and returns the
// frame buffer (bytes per line equal to the width in these modes).
inline std::span<uint8_t> startFrame(int width, int height) {
    std::span<uint8_t> memory = testing::startScreen(static_cast<int16_t>(width), static_cast<int16_t>(height),
                                                     testing::quietConfig(), modeFor(width));
    return memory.first(size_t(width) * size_t(height));
}

// An 8-bit SDL surface over host memory of the same size and pitch.
struct HostSurface {
    std::vector<uint8_t> pixels;
    SDL_Surface* surface = nullptr;
    SDL_Palette* palette = nullptr;

    HostSurface(int width, int height, SDL_Palette* shared = nullptr) : pixels(size_t(width) * height, 0) {
        surface = SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), width, height, 8, width, SDL_PIXELFORMAT_INDEX8);
        palette = shared ? shared : SDL_AllocPalette(256);
        SDL_SetSurfacePalette(surface, palette);
        if (!shared) owned = true;
    }
    ~HostSurface() {
        SDL_FreeSurface(surface);
        if (owned) SDL_FreePalette(palette);
    }
    HostSurface(const HostSurface&) = delete;
    HostSurface& operator=(const HostSurface&) = delete;

private:
    bool owned = false;
};

// Image or Sprite block of w x h pixels, about `transparentPercent` of them 0.
inline std::vector<uint8_t> randomBlock(int16_t w, int16_t h, int transparentPercent, uint32_t seed = 99) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> block(4 + size_t(w) * h);
    std::memcpy(block.data(), &w, 2);
    std::memcpy(block.data() + 2, &h, 2);
    for (size_t i = 4; i < block.size(); ++i)
        block[i] = int(rng() % 100) < transparentPercent ? 0 : uint8_t(1 + rng() % 255);
    return block;
}

inline void frameArgs(benchmark::internal::Benchmark* b) { b->Args({640, 480})->Args({1024, 768}); }

}  // namespace quorvan::bench
