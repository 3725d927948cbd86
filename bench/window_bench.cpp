// The window's costs: presenting one 1024 x 768 frame (the snapshot, the
// scan-out into the texture and its upload) beside SDL's own upload of a
// ready 32-bit frame, and a client's drawing loop with the window open
// beside the same loop headless. Needs a display (DISPLAY) for the window;
// the presenting pair falls back to SDL's offscreen driver.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "draw_bench_machine.h"
#include "host/host.h"
#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "present/scaled_frame.h"

namespace quorvan::bench {
namespace {

// A hidden window with a streaming 32-bit texture, as the live window has.
struct TextureTarget {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;

    TextureTarget(int width, int height) {
        const char* display = std::getenv("DISPLAY");
        SDL_SetHint(SDL_HINT_VIDEODRIVER, display && *display ? "x11" : "offscreen");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        window = SDL_CreateWindow("bench", 0, 0, width, height, SDL_WINDOW_HIDDEN);
        renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
        if (window && !renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
        if (renderer) {
            texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, width, height);
        }
    }
    ~TextureTarget() {
        if (texture) SDL_DestroyTexture(texture);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

void fillRandom(std::span<uint8_t> memory) {
    std::mt19937 rng(7);
    for (uint8_t& b : memory) b = static_cast<uint8_t>(rng());
}

void BM_PresentFrame(benchmark::State& state) {
    std::span<uint8_t> frame = startFrame(1024, 768);
    fillRandom(frame);
    emulated::EmulatedPc& pc = *emulated::EmulatedPc::current();
    TextureTarget target(1024, 768);
    if (!target.texture) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    emulated::Snapshot snapshot;
    present::WindowGeometry g{1024, 768, 1, 1024, 768};
    for (auto _ : state) {
        emulated::takeSnapshot(pc, snapshot);
        void* pixels = nullptr;
        int pitch = 0;
        SDL_LockTexture(target.texture, nullptr, &pixels, &pitch);
        present::drawScaledFrame(snapshot, g, static_cast<uint32_t*>(pixels), static_cast<size_t>(pitch) / 4);
        SDL_UnlockTexture(target.texture);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
    state.SetLabel(SDL_GetCurrentVideoDriver());
}
BENCHMARK(BM_PresentFrame)->Unit(benchmark::kMicrosecond);

void BM_SdlUpdateTextureOfAReadyFrame(benchmark::State& state) {
    TextureTarget target(1024, 768);
    if (!target.texture) {
        state.SkipWithError(SDL_GetError());
        return;
    }
    std::vector<uint32_t> ready(1024 * 768);
    std::mt19937 rng(7);
    for (uint32_t& p : ready) p = rng() & 0xFFFFFF;
    for (auto _ : state) {
        SDL_UpdateTexture(target.texture, nullptr, ready.data(), 1024 * 4);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 1024 * 768);
    state.SetLabel(SDL_GetCurrentVideoDriver());
}
BENCHMARK(BM_SdlUpdateTextureOfAReadyFrame)->Unit(benchmark::kMicrosecond);

// Bars and sprites all over a 1024 x 768 screen, with or without the window
// showing every retrace. Wall time: the window's thread runs beside it.
void BM_DrawingLoop(benchmark::State& state) {
    bool window = state.range(0) != 0;
    startFrame(1024, 768);
    std::unique_ptr<host::Host> host;
    if (window) {
        host = std::make_unique<host::Host>();
        host->attach(emulated::EmulatedPc::current());
        if (!host->openWindow()) {
            state.SkipWithError("no window");
            return;
        }
    }
    std::vector<uint8_t> sprite = randomBlock(32, 32, 30);
    uint32_t seed = 1;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i) {
            seed = seed * 1103515245u + 12345u;
            auto x = static_cast<int16_t>((seed >> 8) % 960);
            auto y = static_cast<int16_t>((seed >> 18) % 720);
            SETCOL(static_cast<uint8_t>(seed));
            BAR(x, y, static_cast<int16_t>(x + 63), static_cast<int16_t>(y + 47));
            PUTSPR(static_cast<int16_t>(x + 8), static_cast<int16_t>(y + 8), sprite.data());
        }
    }
    if (host) host->finish();
}
BENCHMARK(BM_DrawingLoop)->ArgName("window")->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace quorvan::bench
