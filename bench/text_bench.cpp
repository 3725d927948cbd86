// Text speed: a line of 80 characters of an 8 x 16 font drawn with WRTSTR
// and WRTSTR2 (and a line of WRTSTR with the start-up gap), in pixels per
// second, beside PUTSPR of a sprite of the same area (640 x 16) and beside a
// plain per-pixel zero-test loop over that sprite. Glyphs and sprite have the
// same share of transparent pixels.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "draw/video_memory.h"
#include "frame/library_state.h"
#include "frame/startup.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"

namespace {

constexpr int kColumns = 80;
constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kBytesPerGlyph = kCellHeight * kCellWidth / 4;
constexpr int64_t kPixelsPerLine = int64_t{kColumns} * kCellWidth * kCellHeight;

// Value of pixel (row, column) of the glyph of `code`: every value 0..3
// appears, a quarter of the pixels are transparent.
uint8_t patternValue(int code, int row, int column) { return static_cast<uint8_t>((code + row + column) & 3); }

void startScreen() {
    quorvan::emulated::MachineConfig config;
    config.echoConsoleToStdout = false;
    quorvan::restartLibrary(std::make_unique<quorvan::emulated::EmulatedPc>(config));
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    CREATEVSEG();
}

// An 8 x 16 font with advance 8 for every code.
std::vector<uint8_t> patternFont() {
    std::vector<uint8_t> font(240 + 224 * kBytesPerGlyph, 0);
    font[0] = 5;
    std::copy_n("Bench", 5, font.begin() + 1);
    font[12] = kCellWidth;
    font[13] = kCellHeight;
    font[15] = kBytesPerGlyph;
    for (int code = 32; code < 256; ++code) {
        font[16 + code - 32] = kCellWidth;
        for (int r = 0; r < kCellHeight; ++r)
            for (int j = 0; j < kCellWidth; ++j) {
                size_t at = 240 + static_cast<size_t>((code - 32) * kBytesPerGlyph + r * (kCellWidth / 4) + j / 4);
                font[at] = static_cast<uint8_t>(font[at] | (patternValue(code, r, j) << (2 * (j % 4))));
            }
    }
    return font;
}

// `columns` printable characters.
std::vector<uint8_t> line(int columns = kColumns) {
    std::vector<uint8_t> text(1 + static_cast<size_t>(columns));
    text[0] = static_cast<uint8_t>(columns);
    for (int i = 0; i < columns; ++i) text[1 + static_cast<size_t>(i)] = static_cast<uint8_t>(33 + (i * 7) % 200);
    return text;
}

template <void (*Write)(int16_t, int16_t, const uint8_t*), uint8_t Gap = 0, int Columns = kColumns>
void textLine(benchmark::State& state) {
    startScreen();
    std::vector<uint8_t> font = patternFont();
    REGISTERFONT(font.data());
    SETFCOL(15, 7, 8);
    SETFONTMODE(Gap);
    std::vector<uint8_t> text = line(Columns);
    for (auto _ : state) {
        Write(0, 100, text.data());
        benchmark::ClobberMemory();
    }
    const int64_t pixels = int64_t{Columns} * kCellWidth * kCellHeight;
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * pixels), benchmark::Counter::kIsRate);
}

void BM_Wrtstr80Columns(benchmark::State& state) { textLine<WRTSTR>(state); }
void BM_Wrtstr2_80Columns(benchmark::State& state) { textLine<WRTSTR2>(state); }
// With the start-up gap of 1, 71 characters fill the 640 columns (638
// pixels); 80 would run past the right edge.
void BM_Wrtstr71ColumnsGap1(benchmark::State& state) { textLine<WRTSTR, 1, 71>(state); }

// The sprite: 640 x 16 pixels with the glyphs' pattern, value 0 transparent.
std::vector<uint8_t> patternSprite() {
    const int width = kColumns * kCellWidth;
    std::vector<uint8_t> sprite(4 + static_cast<size_t>(width) * kCellHeight);
    sprite[0] = static_cast<uint8_t>(width);
    sprite[1] = static_cast<uint8_t>(width >> 8);
    sprite[2] = kCellHeight;
    for (int r = 0; r < kCellHeight; ++r)
        for (int x = 0; x < width; ++x)
            sprite[4 + static_cast<size_t>(r * width + x)] = static_cast<uint8_t>(patternValue(x / 8 + 33, r, x % 8) * 5);
    return sprite;
}

void BM_Putspr640x16(benchmark::State& state) {
    startScreen();
    std::vector<uint8_t> sprite = patternSprite();
    for (auto _ : state) {
        PUTSPR(0, 100, sprite.data());
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kPixelsPerLine), benchmark::Counter::kIsRate);
}

// A second baseline: the same sprite drawn the straightforward scalar way:
// selector resolved once, each row cut to the memory, then per pixel one
// load, one test and at most one store.
void BM_SpriteLoop640x16(benchmark::State& state) {
    startScreen();
    const int width = kColumns * kCellWidth;
    std::vector<uint8_t> block = patternSprite();
    const uint8_t* pixels = block.data() + 4;
    for (auto _ : state) {
        quorvan::draw::VideoMemory memory = quorvan::draw::VideoMemory::current();
        uint32_t offset = quorvan::draw::pixelOffset(0, 100, memory.bytesPerLine());
        const uint8_t* source = pixels;
        for (int r = 0; r < kCellHeight; ++r, offset += memory.bytesPerLine(), source += width) {
            quorvan::draw::Run run = memory.cut(offset, static_cast<uint64_t>(width));
            for (uint32_t i = 0; i < run.count; ++i) {
                uint8_t p = source[i];
                if (p != 0) run.pixels[i] = p;
            }
        }
        benchmark::ClobberMemory();
    }
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * kPixelsPerLine), benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Wrtstr80Columns);
BENCHMARK(BM_Wrtstr2_80Columns);
BENCHMARK(BM_Wrtstr71ColumnsGap1);
BENCHMARK(BM_Putspr640x16);
BENCHMARK(BM_SpriteLoop640x16);

}  // namespace
