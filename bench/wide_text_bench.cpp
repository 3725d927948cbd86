// Text in cells wider than 16 columns (a 24-pixel outline font is 28 x 29):
// a line of 26 characters 24 pixels wide drawn with WRTSTR, beside PUTSPR of
// a sprite of the same box (624 x 29) and beside the same line in a 16 x 29
// cell font with advance 24 (16 columns drawn, 8 transparent), which takes
// the row path.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "frame/startup.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"

namespace {

constexpr int kColumns = 26, kAdvance = 24, kRows = 29;
constexpr int64_t kPixels = int64_t{kColumns} * kAdvance * kRows;

void startScreen() {
    quorvan::emulated::MachineConfig config;
    config.echoConsoleToStdout = false;
    quorvan::restartLibrary(std::make_unique<quorvan::emulated::EmulatedPc>(config));
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    CREATEVSEG();
}

// A font of `cellWidth` x kRows cells, every glyph column of every row
// holding value 1 + (row + column) % 3 or 0 (a quarter of them), advance kAdvance.
std::vector<uint8_t> font(int cellWidth) {
    const int rowBytes = cellWidth / 4, bytesPerGlyph = rowBytes * kRows;
    std::vector<uint8_t> f(240 + 224 * static_cast<size_t>(bytesPerGlyph), 0);
    f[12] = static_cast<uint8_t>(cellWidth);
    f[13] = kRows;
    f[15] = static_cast<uint8_t>(bytesPerGlyph);
    for (int code = 32; code < 256; ++code) {
        f[16 + code - 32] = kAdvance;
        for (int r = 0; r < kRows; ++r)
            for (int j = 0; j < cellWidth; ++j) {
                const int value = (code + r + j) % 4;
                size_t at = 240 + static_cast<size_t>((code - 32) * bytesPerGlyph + r * rowBytes + j / 4);
                f[at] = static_cast<uint8_t>(f[at] | (value << (2 * (j % 4))));
            }
    }
    return f;
}

std::vector<uint8_t> line() {
    std::vector<uint8_t> text(1 + kColumns);
    text[0] = kColumns;
    for (int i = 0; i < kColumns; ++i) text[1 + static_cast<size_t>(i)] = static_cast<uint8_t>(33 + (i * 7) % 200);
    return text;
}

void textLine(benchmark::State& state, int cellWidth) {
    startScreen();
    std::vector<uint8_t> f = font(cellWidth);
    REGISTERFONT(f.data());
    SETFCOL(15, 7, 8);
    SETFONTMODE(0);
    std::vector<uint8_t> text = line();
    for (auto _ : state) {
        WRTSTR(0, 100, text.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kPixels), benchmark::Counter::kIsRate);
}

void BM_WrtstrWideCell28x29(benchmark::State& state) { textLine(state, 28); }
void BM_WrtstrCell16x29Advance24(benchmark::State& state) { textLine(state, 16); }

void BM_Putspr624x29(benchmark::State& state) {
    startScreen();
    const int width = kColumns * kAdvance;
    std::vector<uint8_t> sprite(4 + static_cast<size_t>(width) * kRows);
    sprite[0] = static_cast<uint8_t>(width & 0xFF);
    sprite[1] = static_cast<uint8_t>(width >> 8);
    sprite[2] = kRows;
    for (int r = 0; r < kRows; ++r)
        for (int x = 0; x < width; ++x) sprite[4 + static_cast<size_t>(r * width + x)] = static_cast<uint8_t>((r + x) % 4 * 5);
    for (auto _ : state) {
        PUTSPR(0, 100, sprite.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kPixels), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_WrtstrWideCell28x29);
BENCHMARK(BM_WrtstrCell16x29Advance24);
BENCHMARK(BM_Putspr624x29);

}  // namespace
