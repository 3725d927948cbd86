// Text speed: lines of an 8 x 16 font drawn with WRTSTR and WRTSTR2, beside
// PUTSPR of a sprite of the text's box (as wide as GETSTRLEN of the line,
// 16 rows) and a row-wise memcpy of that box. Glyphs and sprite have the same
// share of transparent pixels. Lines of 1 to 180 characters, with gap 0
// (glyphs abut), the start-up gap of 1, and a proportional font of advances
// 3 to 8; the one-character line shows the fixed cost of a call, a line cut
// at the left edge the cost of clipping its first glyph. And a line
// of English in the project's proportional font, beside PUTSPR of a sprite
// made of that very line (its pixels read back with GETIMAGE).
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "frame/startup.h"
#include "platform/emulated/emulated_pc.h"
#include "quorvan.h"
#include "quorvan/machine.h"

namespace {

constexpr int kCellWidth = 8;
constexpr int kCellHeight = 16;
constexpr int kBytesPerGlyph = kCellHeight * kCellWidth / 4;
constexpr int kScreenWidth = 1024;

// Value of pixel (row, column) of the glyph of `code`: every value 0..3
// appears, a quarter of the pixels are transparent.
uint8_t patternValue(int code, int row, int column) { return static_cast<uint8_t>((code + row + column) & 3); }

uint8_t* startScreen() {
    quorvan::emulated::MachineConfig config;
    config.echoConsoleToStdout = false;
    quorvan::restartLibrary(std::make_unique<quorvan::emulated::EmulatedPc>(config));
    SETVESAMODE(0x4105);
    GETMODEINFO(0x105);
    SETPARAMS(kScreenWidth, 768);
    CREATEVSEG();
    return qv_machine_video_memory(nullptr);
}

// An 8 x 16 font: advance 8 for every code, or (proportional) 3 to 8.
std::vector<uint8_t> patternFont(bool proportional) {
    std::vector<uint8_t> font(240 + 224 * kBytesPerGlyph, 0);
    font[0] = 5;
    std::copy_n("Bench", 5, font.begin() + 1);
    font[12] = kCellWidth;
    font[13] = kCellHeight;
    font[15] = kBytesPerGlyph;
    for (int code = 32; code < 256; ++code) {
        const int advance = proportional ? 3 + code % 6 : kCellWidth;
        font[16 + code - 32] = static_cast<uint8_t>(advance);
        for (int r = 0; r < kCellHeight; ++r)
            for (int j = 0; j < advance; ++j) {
                size_t at = 240 + static_cast<size_t>((code - 32) * kBytesPerGlyph + r * (kCellWidth / 4) + j / 4);
                font[at] = static_cast<uint8_t>(font[at] | (patternValue(code, r, j) << (2 * (j % 4))));
            }
    }
    return font;
}

// `columns` printable characters.
std::vector<uint8_t> line(int columns) {
    std::vector<uint8_t> text(1 + static_cast<size_t>(columns));
    text[0] = static_cast<uint8_t>(columns);
    for (int i = 0; i < columns; ++i) text[1 + static_cast<size_t>(i)] = static_cast<uint8_t>(33 + (i * 7) % 200);
    return text;
}

// range(0): characters, range(1): gap, range(2): 1 for the proportional font.
struct TextCase {
    int characters, gap;
    bool proportional;
    explicit TextCase(const benchmark::State& st)
        : characters(int(st.range(0))), gap(int(st.range(1))), proportional(st.range(2) != 0) {}
};

void setPixelCounter(benchmark::State& state, int64_t pixels) {
    state.counters["pixels/s"] =
        benchmark::Counter(static_cast<double>(state.iterations() * pixels), benchmark::Counter::kIsRate);
}

template <void (*Write)(int16_t, int16_t, const uint8_t*), int16_t X = 0>
void textLine(benchmark::State& state) {
    const TextCase c(state);
    startScreen();
    std::vector<uint8_t> font = patternFont(c.proportional);
    REGISTERFONT(font.data());
    SETFCOL(15, 7, 8);
    SETFONTMODE(static_cast<uint8_t>(c.gap));
    std::vector<uint8_t> text = line(c.characters);
    const int width = GETSTRLEN(text.data());
    for (auto _ : state) {
        Write(X, 100, text.data());
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{width} * kCellHeight);
    state.SetLabel(std::to_string(width) + " x 16");
}

void Wrtstr(benchmark::State& state) { textLine<WRTSTR>(state); }
void Wrtstr2(benchmark::State& state) { textLine<WRTSTR2>(state); }
// The line from x = -4, its first glyph cut by the left edge of the screen.
void WrtstrCutAtLeft(benchmark::State& state) { textLine<WRTSTR, -4>(state); }

// The sprite of the line's box: the glyphs' pattern, value 0 transparent.
std::vector<uint8_t> boxSprite(const TextCase& c, int& width) {
    startScreen();
    std::vector<uint8_t> font = patternFont(c.proportional);
    REGISTERFONT(font.data());
    SETFONTMODE(static_cast<uint8_t>(c.gap));
    width = GETSTRLEN(line(c.characters).data());
    std::vector<uint8_t> sprite(4 + static_cast<size_t>(width) * kCellHeight);
    sprite[0] = static_cast<uint8_t>(width);
    sprite[1] = static_cast<uint8_t>(width >> 8);
    sprite[2] = kCellHeight;
    for (int r = 0; r < kCellHeight; ++r)
        for (int x = 0; x < width; ++x)
            sprite[4 + static_cast<size_t>(r * width + x)] =
                static_cast<uint8_t>(patternValue(x / 8 + 33, r, x % 8) * 5);
    return sprite;
}

void PutsprTextBox(benchmark::State& state) {
    const TextCase c(state);
    int width = 0;
    std::vector<uint8_t> sprite = boxSprite(c, width);
    for (auto _ : state) {
        PUTSPR(0, 100, sprite.data());
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{width} * kCellHeight);
    state.SetLabel(std::to_string(width) + " x 16");
}

void MemcpyTextBox(benchmark::State& state) {
    const TextCase c(state);
    int width = 0;
    std::vector<uint8_t> sprite = boxSprite(c, width);
    uint8_t* screen = qv_machine_video_memory(nullptr) + 100 * kScreenWidth;
    for (auto _ : state) {
        for (int r = 0; r < kCellHeight; ++r)
            std::memcpy(screen + r * kScreenWidth, sprite.data() + 4 + r * width, static_cast<size_t>(width));
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{width} * kCellHeight);
    state.SetLabel(std::to_string(width) + " x 16");
}

#ifdef QUORVAN_SANS_FONT
// The project's font and a line of 75 characters of English in it.
struct SansLine {
    std::vector<uint8_t> font, text;
    SansLine() {
        std::ifstream in(QUORVAN_SANS_FONT, std::ios::binary);
        font.assign(std::istreambuf_iterator<char>(in), {});
        const std::string words =
            std::string("The quick brown fox jumps over the lazy dog; pack my box with five dozen jugs").substr(0, 75);
        text.push_back(static_cast<uint8_t>(words.size()));
        text.insert(text.end(), words.begin(), words.end());
    }
    int start() const {
        startScreen();
        REGISTERFONT(font.data());
        SETFCOL(15, 7, 8);
        return GETSTRLEN(text.data());
    }
};

void WrtstrSans(benchmark::State& state) {
    static const SansLine line;
    const int width = line.start();
    for (auto _ : state) {
        WRTSTR(0, 100, line.text.data());
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{width} * kCellHeight);
    state.SetLabel(std::to_string(line.text[0]) + " characters, " + std::to_string(width) + " x 16");
}

void PutsprSansBox(benchmark::State& state) {
    static const SansLine line;
    const int width = line.start();
    // The line drawn on colour 0 and read back: a sprite of its pixels.
    SETCOL(0);
    CLEAR();
    WRTSTR(0, 100, line.text.data());
    std::vector<uint8_t> sprite(4 + static_cast<size_t>(width) * kCellHeight);
    GETIMAGE(0, 100, static_cast<int16_t>(width - 1), 100 + kCellHeight - 1, sprite.data());
    for (auto _ : state) {
        PUTSPR(0, 100, sprite.data());
        benchmark::ClobberMemory();
    }
    setPixelCounter(state, int64_t{width} * kCellHeight);
    state.SetLabel(std::to_string(width) + " x 16");
}

BENCHMARK(WrtstrSans);
BENCHMARK(PutsprSansBox);
#endif

void lines(benchmark::internal::Benchmark* b) {
    for (int characters : {1, 10, 75, 120}) b->Args({characters, 0, 0});
    b->Args({75, 1, 0})->Args({75, 1, 1})->Args({180, 0, 1});
}

BENCHMARK(Wrtstr)->Apply(lines);
BENCHMARK(Wrtstr2)->Args({75, 0, 0})->Args({75, 1, 1});
BENCHMARK(WrtstrCutAtLeft)->Args({75, 0, 0})->Args({75, 1, 1});
BENCHMARK(PutsprTextBox)->Apply(lines);
BENCHMARK(MemcpyTextBox)->Apply(lines);

}  // namespace
