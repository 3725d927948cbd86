// Calls one drawing routine a given number of times between two marker
// functions, for counting the instructions each call executes under an
// instruction-by-instruction trace (scripts/insn-count runs it under
// qemu-aarch64 and counts the trace lines between the markers). Under
// emulation a time means nothing; the instructions executed do not depend on
// the emulator.
//
//   quorvan_insn_count CASE FORM CALLS
//
// CASE is putspr (a 64 x 64 sprite, half of it transparent), wrtstr (75
// characters of an 8 x 16 font, the packed rows), wrtstr-wide (75
// characters of a 12 x 16 font, the spread rows) or scanout-xrgb and
// scanout-rgb24 (a 1024 x 768 frame). FORM names an entry of the routine's
// kernel table (portable, neon), or is "call" for the library's own call
// with the fastest forms. One call goes before the first marker, so that
// the one-time choices of the forms and the first touch of the memory are
// left out.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "draw/sprite_rows.h"
#include "frame/library_state.h"
#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/pixel_formats.h"
#include "platform/emulated/scanout.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"
#include "text/glyph_renderer.h"
#include "text/string_rows.h"

extern "C" {
// The trace names these functions; their calls bound the counted part.
__attribute__((noinline)) void insnCountBegin() { asm volatile("" ::: "memory"); }
__attribute__((noinline)) void insnCountEnd() { asm volatile("" ::: "memory"); }
}

namespace {

using namespace quorvan;

constexpr int kWidth = 1024, kHeight = 768;

std::span<uint8_t> startFrame() {
    return testing::startScreen(kWidth, kHeight, testing::quietConfig(), 0x105).first(size_t{kWidth} * kHeight);
}

std::vector<uint8_t> randomBytes(size_t count, int transparentPercent, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = int(rng() % 100) < transparentPercent ? 0 : uint8_t(1 + rng() % 255);
    return bytes;
}

template <typename Call>
void counted(uint32_t calls, Call call) {
    call();
    insnCountBegin();
    for (uint32_t i = 0; i < calls; ++i) call();
    insnCountEnd();
}

template <typename Kernel>
const Kernel* kernelNamed(std::span<const Kernel> kernels, const std::string& name) {
    for (const Kernel& k : kernels)
        if (name == k.name && k.supported) return &k;
    return nullptr;
}

bool putSprite(const std::string& form, uint32_t calls) {
    std::span<uint8_t> frame = startFrame();
    std::vector<uint8_t> sprite(4 + 64 * 64);
    const int16_t side = 64;
    std::memcpy(sprite.data(), &side, 2);
    std::memcpy(sprite.data() + 2, &side, 2);
    const std::vector<uint8_t> pixels = randomBytes(64 * 64, 50, 64);
    std::copy(pixels.begin(), pixels.end(), sprite.begin() + 4);
    if (form == "call") {
        counted(calls, [&] { PUTSPR(100, 100, sprite.data()); });
        return true;
    }
    const draw::SpriteRowKernel* k = kernelNamed(draw::spriteRowKernels(), form);
    if (!k) return false;
    counted(calls, [&] { k->drawRows(frame.data() + 100 * kWidth + 100, kWidth, sprite.data() + 4, 64, 64, 64); });
    return true;
}

// An 8 or 12 x 16 font of advance `cell`, every glyph value in it, a quarter
// of the pixels transparent.
std::vector<uint8_t> patternFont(int cell) {
    const int rowBytes = (cell + 3) / 4, glyphBytes = 16 * rowBytes;
    std::vector<uint8_t> font(240 + size_t(224 * glyphBytes), 0);
    font[0] = 5;
    std::memcpy(font.data() + 1, "Count", 5);
    font[12] = uint8_t(cell);
    font[13] = 16;
    font[15] = uint8_t(glyphBytes);
    for (int code = 32; code < 256; ++code) {
        font[16 + code - 32] = uint8_t(cell);
        for (int r = 0; r < 16; ++r)
            for (int j = 0; j < cell; ++j) {
                uint8_t& b = font[240 + size_t((code - 32) * glyphBytes + r * rowBytes + j / 4)];
                b = uint8_t(b | (((code + r + j) & 3) << (2 * (j % 4))));
            }
    }
    return font;
}

bool writeString(const std::string& form, uint32_t calls, int cell) {
    startFrame();
    std::vector<uint8_t> font = patternFont(cell);
    REGISTERFONT(font.data());
    SETFCOL(15, 7, 8);
    SETFONTMODE(0);
    std::vector<uint8_t> text(1 + 75);
    text[0] = 75;
    for (int i = 0; i < 75; ++i) text[1 + size_t(i)] = uint8_t(33 + (i * 7) % 200);
    if (form == "call") {
        counted(calls, [&] { WRTSTR(0, 100, text.data()); });
        return true;
    }
    const text::PackedRowKernel* packed = kernelNamed(text::packedRowKernels(), form);
    const text::GlyphSpreadKernel* spread = kernelNamed(text::glyphSpreadKernels(), form);
    const text::RowBlendKernel* blend = kernelNamed(text::rowBlendKernels(), form);
    if (!packed || !spread || !blend) return false;
    const text::RowForms forms{packed, spread, blend->blend};
    const text::GlyphCanvas canvas = text::GlyphCanvas::current();
    bool drawn = true;
    counted(calls, [&] {
        drawn = text::drawStringRows<text::TextColors::kThree>(canvas, 0, 100, text.data() + 1, 75, 0, forms) && drawn;
    });
    return drawn;
}

bool scanOut(const std::string& form, uint32_t calls, bool rgb24) {
    std::span<uint8_t> frame = startFrame();
    const std::vector<uint8_t> pixels = randomBytes(frame.size(), 0, 768);
    std::copy(pixels.begin(), pixels.end(), frame.begin());
    emulated::ShownPalette palette{};
    for (unsigned i = 0; i < 256; ++i) palette[i] = {uint8_t(i), uint8_t(255 - i), uint8_t(i * 7)};
    std::vector<uint32_t> xrgb(size_t{kWidth} * kHeight);
    std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
    if (form == "call") {
        emulated::EmulatedPc& pc = dynamic_cast<emulated::EmulatedPc&>(platform());
        if (rgb24) counted(calls, [&] { emulated::scanoutRgb24(pc, rgb.data()); });
        else counted(calls, [&] { emulated::scanoutXrgb8888(pc, xrgb.data(), kWidth); });
        return true;
    }
    const emulated::PixelFormatKernel* k = kernelNamed(emulated::pixelFormatKernels(), form);
    if (!k) return false;
    const emulated::XrgbTable xrgbTable = emulated::xrgbTable(palette);
    const emulated::Rgb24Table rgbTable = emulated::rgb24Table(palette);
    counted(calls, [&] {
        for (int y = 0; y < kHeight; ++y) {
            const uint8_t* line = frame.data() + size_t(y) * kWidth;
            if (rgb24) k->rgb24(line, kWidth, rgbTable.packed.data(), rgb.data() + size_t(y) * kWidth * 3);
            else k->xrgb(line, kWidth, xrgbTable.data(), xrgb.data() + size_t(y) * kWidth);
        }
    });
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s putspr|wrtstr|wrtstr-wide|scanout-xrgb|scanout-rgb24 FORM CALLS\n", argv[0]);
        return 2;
    }
    const std::string routine = argv[1], form = argv[2];
    const uint32_t calls = uint32_t(std::stoul(argv[3]));
    bool done = false;
    if (routine == "putspr") done = putSprite(form, calls);
    else if (routine == "wrtstr") done = writeString(form, calls, 8);
    else if (routine == "wrtstr-wide") done = writeString(form, calls, 12);
    else if (routine == "scanout-xrgb") done = scanOut(form, calls, false);
    else if (routine == "scanout-rgb24") done = scanOut(form, calls, true);
    if (!done) {
        std::fprintf(stderr, "%s: no such case or form, or the rows declined: %s %s\n", argv[0], argv[1], argv[2]);
        return 1;
    }
    return 0;
}
