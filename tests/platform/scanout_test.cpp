// The scan-out against the pixel-by-pixel reference: random modes of every
// kind, video memory, DAC, pixel mask, scan-line lengths, display starts
// (also beyond video memory) and split lines, in every output form. And every
// form of the row conversions against the plain loops.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <random>
#include <string>
#include <span>
#include <vector>

#include "platform/emulated/pixel_formats.h"
#include "platform/emulated/scanout.h"
#include "platform/emulated/vbe_mode_table.h"
#include "platform/scanout_reference.h"
#include "support/test_machine.h"

namespace quorvan::testing {
namespace {

using emulated::EmulatedPc;

struct Random {
    explicit Random(uint32_t seed) : engine(seed) {}
    uint32_t pick(uint32_t lo, uint32_t hi) { return std::uniform_int_distribution<uint32_t>(lo, hi)(engine); }
    uint8_t byte() { return static_cast<uint8_t>(pick(0, 255)); }
    std::mt19937 engine;
};

void interrupt10(EmulatedPc& pc, uint32_t ax, uint32_t bx, uint32_t cx = 0, uint32_t dx = 0) {
    RealModeCallRegs regs{};
    regs.eax = ax;
    regs.ebx = bx;
    regs.ecx = cx;
    regs.edx = dx;
    pc.videoInterrupt(regs);
}

void outCrtc(EmulatedPc& pc, uint8_t index, uint8_t value) {
    pc.outPort(0x3D4, index);
    pc.outPort(0x3D5, value);
}

// A random mode with random contents and registers; returns its description.
std::string randomDisplay(EmulatedPc& pc, Random& random) {
    // BIOS modes of every kind, and every VBE mode of the mode table.
    std::vector<uint16_t> modes = {0, 1, 2, 3, 4, 6, 7, 0x0D, 0x0E, 0x10, 0x12, 0x13};
    for (const emulated::VbeModeSpec& spec : emulated::kVbeModes) modes.push_back(spec.number);
    const uint16_t mode = modes[random.pick(0, static_cast<uint32_t>(modes.size() - 1))];
    std::string what = "mode " + std::to_string(mode);
    if (mode < 0x100) {
        interrupt10(pc, mode, 0);
        // Text screens and the 13h window: random bytes, so every character
        // and attribute appears.
        for (uint32_t i = 0; i < 0x10000; ++i) pc.memory().conventional[emulated::kGraphicsWindow + i] = random.byte();
        for (uint32_t i = 0; i < 0x10000; ++i) pc.memory().conventional[emulated::kMonoTextBuffer + i] = random.byte();
        if (mode >= 4 && mode != 7) {
            // The graphics modes' planes, and now and then a tweak: start
            // address, offset, pel panning, split, chain-4 off.
            for (uint32_t o = 0; o < 0x10000; ++o)
                for (unsigned p = 0; p < 4; ++p) pc.vgaMemory().setPlane(p, o, random.byte());
            if (random.pick(0, 1) == 0) {
                outCrtc(pc, 0x0C, random.byte());
                outCrtc(pc, 0x0D, random.byte());
                what += ", start moved";
            }
            if (random.pick(0, 2) == 0) outCrtc(pc, 0x13, static_cast<uint8_t>(random.pick(20, 60)));
            if (random.pick(0, 1) == 0) {
                pc.inPort(0x3DA);
                pc.outPort(0x3C0, 0x33);
                pc.outPort(0x3C0, static_cast<uint8_t>(random.pick(0, 8)));
            }
            if (random.pick(0, 1) == 0) {
                outCrtc(pc, 0x18, static_cast<uint8_t>(random.pick(0, 255)));
                what += ", split";
            }
            if (mode == 0x13 && random.pick(0, 1) == 0) {
                pc.outPort(0x3C4, 0x04);
                pc.outPort(0x3C5, 0x06);
                outCrtc(pc, 0x14, 0x00);
                outCrtc(pc, 0x17, 0xE3);
                what += ", unchained";
            }
        }
    } else {
        interrupt10(pc, 0x4F02, 0x4000u | mode);
        std::span<uint8_t> video = pc.memory().video;
        for (uint8_t& b : video) b = random.byte();
        if (random.pick(0, 2) != 0) {
            // A longer scan line (the firmware refuses one that does not fit).
            interrupt10(pc, 0x4F06, 0, random.pick(0, 3) == 0 ? random.pick(0, 0xFFFF) : random.pick(0, 2100));
        }
        if (random.pick(0, 2) != 0) {
            // Display starts near the origin, anywhere, and past the end.
            const uint32_t x = random.pick(0, 3) == 0 ? random.pick(0, 0xFFFF) : random.pick(0, 700);
            const uint32_t y = random.pick(0, 3) == 0 ? random.pick(0, 0xFFFF) : random.pick(0, 1200);
            interrupt10(pc, 0x4F07, 0, x, y);
        }
        if (random.pick(0, 1) == 0) {
            const uint32_t split = random.pick(0, 3) == 0 ? random.pick(0, 0x3FF) : random.pick(0, 1100);
            outCrtc(pc, 0x18, static_cast<uint8_t>(split));
            outCrtc(pc, 0x07, static_cast<uint8_t>((split & 0x100) ? 0x1F : 0x0F));
            outCrtc(pc, 0x09, static_cast<uint8_t>((split & 0x200) ? 0x40 : 0x00));
        }
        const emulated::DisplayState& d = pc.bios().display();
        what += ", " + std::to_string(d.bytesPerLine) + " bytes per line, start (" + std::to_string(d.startX) + ", " +
                std::to_string(d.startY) + "), line compare " + std::to_string(pc.crtc().lineCompare());
    }
    // Random colours, sometimes with the DAC at 8 bits (4F08h), and
    // sometimes a pixel mask.
    const bool eightBits = random.pick(0, 2) == 0;
    if (eightBits) interrupt10(pc, 0x4F08, 0x0800);
    pc.outPort(0x3C8, 0);
    for (int i = 0; i < 768; ++i) pc.outPort(0x3C9, static_cast<uint8_t>(random.pick(0, eightBits ? 255 : 63)));
    pc.outPort(0x3C6, random.pick(0, 2) == 0 ? random.byte() : 0xFF);
    return what;
}

// The first pixel where two RGB24 pictures differ, or "none".
std::string firstDifference(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected, uint32_t width) {
    for (size_t i = 0; i < expected.size(); ++i)
        if (actual[i] != expected[i])
            return "pixel (" + std::to_string(i / 3 % width) + ", " + std::to_string(i / 3 / width) + ")";
    return "none";
}

std::vector<uint8_t> xrgbAsRgb24(const std::vector<uint32_t>& xrgb, uint32_t width, uint32_t height, size_t pitch) {
    std::vector<uint8_t> rgb;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t p = xrgb[y * pitch + x];
            rgb.insert(rgb.end(), {uint8_t(p >> 16), uint8_t(p >> 8), uint8_t(p)});
        }
    return rgb;
}

TEST(Scanout, EveryFormEqualsThePixelByPixelReference) {
    const uint32_t seed = 1102024;
    Random random(seed);
    emulated::MachineConfig config = quietConfig();
    config.videoMemoryMb = 2;  // display starts and long lines run past its end
    EmulatedPc& pc = startMachineWithManualClock(config);  // text blinks in one phase for all forms
    constexpr uint32_t kSentinel = 0xDEADBEEF;
    int wholeFrames = 0;  // rounds whose lines follow each other in memory, converted in one go
    for (int round = 0; round < 40; ++round) {
        const std::string where = "seed " + std::to_string(seed) + " round " + std::to_string(round) + ", " +
                                  randomDisplay(pc, random);
        if (emulated::ShownLines(pc).whole()) ++wholeFrames;
        const emulated::Picture expected = referenceScanout(pc);
        const uint32_t w = expected.width, h = expected.height;

        const emulated::Picture picture = emulated::scanout(pc);
        ASSERT_EQ(picture.width, w) << where;
        ASSERT_EQ(picture.height, h) << where;
        ASSERT_EQ(picture.rgb, expected.rgb) << where << ": scanout differs first at "
                                             << firstDifference(picture.rgb, expected.rgb, w);

        // RGB24 into a buffer with bytes behind it that must stay.
        std::vector<uint8_t> rgb(expected.rgb.size() + 64, 0xA5);
        emulated::scanoutRgb24(pc, rgb.data());
        for (size_t i = expected.rgb.size(); i < rgb.size(); ++i) ASSERT_EQ(rgb[i], 0xA5) << where << ": byte " << i;
        rgb.resize(expected.rgb.size());
        ASSERT_EQ(rgb, expected.rgb) << where << ": scanoutRgb24 differs first at "
                                     << firstDifference(rgb, expected.rgb, w);

        // XRGB8888 with a pitch of the width or wider: the pixels between
        // lines stay as they were.
        const size_t pitch = random.pick(0, 1) == 0 ? w : w + random.pick(1, 9);
        std::vector<uint32_t> xrgb(pitch * h + 8, kSentinel);
        emulated::scanoutXrgb8888(pc, xrgb.data(), pitch);
        for (uint32_t y = 0; y < h; ++y)
            for (size_t x = w; x < pitch; ++x) ASSERT_EQ(xrgb[y * pitch + x], kSentinel) << where;
        for (size_t i = pitch * h; i < xrgb.size(); ++i) ASSERT_EQ(xrgb[i], kSentinel) << where;
        for (uint32_t y = 0; y < h; ++y)
            for (uint32_t x = 0; x < w; ++x) ASSERT_EQ(xrgb[y * pitch + x] >> 24, 0u) << where;
        std::vector<uint8_t> fromXrgb = xrgbAsRgb24(xrgb, w, h, pitch);
        ASSERT_EQ(fromXrgb, expected.rgb) << where << ": scanoutXrgb8888 differs first at "
                                          << firstDifference(fromXrgb, expected.rgb, w);

        // The snapshot the window gets, and its conversion.
        emulated::Snapshot snapshot;
        emulated::takeSnapshot(pc, snapshot);
        ASSERT_EQ(snapshot.width, w) << where;
        ASSERT_EQ(snapshot.height, h) << where;
        std::vector<uint32_t> shown(pitch * h, kSentinel);
        emulated::snapshotToXrgb8888(snapshot, shown.data(), pitch);
        fromXrgb = xrgbAsRgb24(shown, w, h, pitch);
        ASSERT_EQ(fromXrgb, expected.rgb) << where << ": snapshotToXrgb8888 differs first at "
                                          << firstDifference(fromXrgb, expected.rgb, w);
        for (uint32_t y = 0; y < h; ++y)
            for (size_t x = w; x < pitch; ++x) ASSERT_EQ(shown[y * pitch + x], kSentinel) << where;
    }
    EXPECT_GE(wholeFrames, 4);
    EXPECT_LE(wholeFrames, 36);
}

// Every form of the row conversions against the plain loops, for every row
// length up to a few blocks and random alignments; nothing is written past
// the row.
TEST(Scanout, EveryRowFormEqualsThePlainLoops) {
    const uint32_t seed = 1102025;
    Random random(seed);
    const emulated::PixelFormatKernel& plain = emulated::pixelFormatKernels()[0];
    ASSERT_STREQ(plain.name, "portable");
    std::array<uint32_t, 256> table;
    for (uint32_t& entry : table) entry = random.pick(0, 0xFFFFFFu);
    std::array<uint32_t, 256> packed;
    for (uint32_t& entry : packed) entry = random.pick(0, 0xFFFFFFu);
    for (uint32_t round = 0; round < 600; ++round) {
        const size_t count = round < 200 ? round : random.pick(0, 3000);
        const size_t align = random.pick(0, 31);
        std::vector<uint8_t> indices(count + align);
        for (uint8_t& i : indices) i = random.byte();
        std::vector<uint32_t> expectedXrgb(count + 16, 0x5A5A5A5A);
        std::vector<uint8_t> expectedRgb(3 * count + 64, 0x5A);
        plain.xrgb(indices.data() + align, count, table.data(), expectedXrgb.data() + 1);
        plain.rgb24(indices.data() + align, count, packed.data(), expectedRgb.data() + 1);
        for (const emulated::PixelFormatKernel& kernel : emulated::pixelFormatKernels()) {
            if (!kernel.supported) continue;
            std::vector<uint32_t> xrgb(count + 16, 0x5A5A5A5A);
            std::vector<uint8_t> rgb(3 * count + 64, 0x5A);
            kernel.xrgb(indices.data() + align, count, table.data(), xrgb.data() + 1);
            kernel.rgb24(indices.data() + align, count, packed.data(), rgb.data() + 1);
            ASSERT_EQ(xrgb, expectedXrgb) << "seed " << seed << ", " << kernel.name << ", " << count << " pixels";
            ASSERT_EQ(rgb, expectedRgb) << "seed " << seed << ", " << kernel.name << ", " << count << " pixels";
        }
    }
}

// Indices as a frame has them: runs of one index (starting and ending
// anywhere in a block), stretches of two or a few indices, and noise.
void fillWithRuns(std::vector<uint8_t>& indices, Random& random) {
    size_t i = 0;
    while (i < indices.size()) {
        const size_t length =
            std::min<size_t>(indices.size() - i, random.pick(0, 3) == 0 ? random.pick(1, 2000) : random.pick(1, 90));
        const uint8_t a = random.byte(), b = random.byte();
        switch (random.pick(0, 3)) {
            case 0: std::fill_n(indices.begin() + static_cast<std::ptrdiff_t>(i), length, a); break;
            case 1:
                for (size_t k = 0; k < length; ++k) indices[i + k] = random.pick(0, 1) ? a : b;
                break;
            case 2:
                for (size_t k = 0; k < length; ++k) indices[i + k] = static_cast<uint8_t>(a + random.pick(0, 3));
                break;
            default:
                for (size_t k = 0; k < length; ++k) indices[i + k] = random.byte();
                break;
        }
        i += length;
    }
}

// The same over frames of runs and noise, short rows and whole frames, with
// tables that stay, change in one entry or change altogether from call to
// call (a form may keep what it derived from a table while the entries
// stay).
TEST(Scanout, EveryRowFormEqualsThePlainLoopsOverRunsAndChangingTables) {
    const uint32_t seed = 1102026;
    Random random(seed);
    const emulated::PixelFormatKernel& plain = emulated::pixelFormatKernels()[0];
    std::array<uint32_t, 256> table;
    for (uint32_t& entry : table) entry = random.pick(0, 0xFFFFFFu);
    for (uint32_t round = 0; round < 160; ++round) {
        std::string change = "kept";
        switch (random.pick(0, 3)) {
            case 0: {
                const uint32_t index = random.pick(0, 255);
                table[index] ^= 1u << random.pick(0, 23);
                change = "entry " + std::to_string(index) + " changed";
                break;
            }
            case 1:
                for (uint32_t& entry : table) entry = random.pick(0, 0xFFFFFFu);
                change = "new";
                break;
            default: break;
        }
        // Rows of a scan-out, and whole frames at once as the canvas has them.
        const size_t count = random.pick(0, 2) == 0 ? random.pick(16000, 70000) : random.pick(0, 3000);
        const size_t align = random.pick(0, 31);
        std::vector<uint8_t> indices(count + align);
        if (random.pick(0, 3) == 0) {
            for (uint8_t& i : indices) i = random.byte();
        } else {
            fillWithRuns(indices, random);
        }
        std::vector<uint32_t> expected(count + 16, 0x5A5A5A5A);
        plain.xrgb(indices.data() + align, count, table.data(), expected.data() + 1);
        for (const emulated::PixelFormatKernel& kernel : emulated::pixelFormatKernels()) {
            if (!kernel.supported) continue;
            std::vector<uint32_t> xrgb(count + 16, 0x5A5A5A5A);
            kernel.xrgb(indices.data() + align, count, table.data(), xrgb.data() + 1);
            if (xrgb == expected) continue;
            size_t at = 0;
            while (xrgb[at] == expected[at]) ++at;
            FAIL() << "seed " << seed << ", round " << round << ", " << kernel.name << ", " << count
                   << " pixels, table " << change << ": first difference at word " << at;
        }
    }
}

// The tables: XRGB8888 as 0x00RRGGBB; RGB24 bytes red, green, blue.
TEST(Scanout, TablesHoldEveryColourInItsFormat) {
    emulated::ShownPalette palette;
    for (unsigned i = 0; i < 256; ++i)
        palette[i] = {static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)};
    const emulated::XrgbTable xrgb = emulated::xrgbTable(palette);
    std::vector<uint8_t> indices(256);
    for (unsigned i = 0; i < 256; ++i) indices[i] = static_cast<uint8_t>(i);
    std::vector<uint8_t> rgb(256 * 3);
    emulated::indicesToRgb24(indices.data(), indices.size(), palette, rgb.data());
    for (unsigned i = 0; i < 256; ++i) {
        EXPECT_EQ(xrgb[i], (uint32_t{palette[i].red} << 16) | (uint32_t{palette[i].green} << 8) | palette[i].blue);
        EXPECT_EQ(rgb[i * 3 + 0], palette[i].red);
        EXPECT_EQ(rgb[i * 3 + 1], palette[i].green);
        EXPECT_EQ(rgb[i * 3 + 2], palette[i].blue);
    }
}

}  // namespace
}  // namespace quorvan::testing
