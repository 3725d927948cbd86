// Pictures of the VGA modes a DOS program sets and tweaks, against golden
// pictures: a 16-colour test card in mode 12h drawn through write mode 2 and
// the bit mask, a Mode X 320 x 240 page flip with a split screen, and the CGA
// mode 04h's interleaved memory; and the CRT controller's addressing.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "platform/emulated/vga_raster.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/golden_picture.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;

void outIndexed(uint16_t port, uint8_t index, uint8_t value) {
    qv_machine_outp(port, index);
    qv_machine_outp(static_cast<uint16_t>(port + 1), value);
}

using PixelFunction = std::function<void(int, int, uint8_t)>;

// The sixteen colours in bars, an outline, a cross, a diagonal and a
// checkerboard, in whole pixels.
void paintCard(const PixelFunction& pixel, int w, int h, uint8_t colours) {
    auto bar = [&](int x1, int y1, int x2, int y2, uint8_t c) {
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x) pixel(x, y, static_cast<uint8_t>(c % colours));
    };
    bar(0, 0, w - 1, h - 1, 1);
    for (int i = 0; i < 16; ++i) bar(i * w / 16, 0, (i + 1) * w / 16 - 1, h / 4, static_cast<uint8_t>(i));
    bar(0, 0, w - 1, 0, 15);
    bar(0, h - 1, w - 1, h - 1, 15);
    bar(0, 0, 0, h - 1, 15);
    bar(w - 1, 0, w - 1, h - 1, 15);
    bar(w / 4, h * 3 / 4, w * 3 / 4, h * 3 / 4, 14);
    bar(w / 2, h / 2 + 1, w / 2, h - 2, 14);
    for (int k = 0; k < h / 2 - 2; ++k) pixel(1 + k, h / 2 + 1 + k, static_cast<uint8_t>(12 % colours));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x) pixel(w - 18 + x, h - 18 + y, ((x + y) & 1) ? static_cast<uint8_t>(15 % colours) : 0);
}

TEST(VgaModePictures, Mode12hThroughWriteMode2AndTheBitMask) {
    EmulatedPc& pc = testing::startMachine();
    SETMODE(0x12);
    outIndexed(0x3CE, 0x05, 0x02);  // write mode 2
    paintCard(
        [](int x, int y, uint8_t c) {
            uint32_t offset = uint32_t(y) * 80 + uint32_t(x) / 8;
            outIndexed(0x3CE, 0x08, static_cast<uint8_t>(0x80 >> (x & 7)));
            qv_machine_vga_read(offset);  // the latches keep the other pixels
            qv_machine_vga_write(offset, c);
        },
        640, 480, 16);
    std::string problem = testing::compareWithGolden(pc, "mode-12h");
    EXPECT_TRUE(problem.empty()) << problem;
}

// Mode 13h unchained and retimed to 480 lines (double scanned to 240), as
// games set it: two pages of 19200 bytes a plane.
void setModeX() {
    SETMODE(0x13);
    outIndexed(0x3C4, 0x04, 0x06);  // chain-4 off
    qv_machine_outp(0x3C2, 0xE3);
    outIndexed(0x3D4, 0x11, 0x2C);  // CRTC registers 0-7 writable
    const uint8_t crtc[][2] = {{0x06, 0x0D}, {0x07, 0x3E}, {0x10, 0xEA}, {0x11, 0xAC}, {0x12, 0xDF},
                               {0x14, 0x00}, {0x15, 0xE7}, {0x16, 0x06}, {0x17, 0xE3}};
    for (const auto& r : crtc) outIndexed(0x3D4, r[0], r[1]);
    outIndexed(0x3C4, 0x02, 0x0F);
    for (uint32_t i = 0; i < 0x10000; ++i) qv_machine_vga_write(i, 0);
}

void modeXPixel(uint32_t page, int x, int y, uint8_t c) {
    outIndexed(0x3C4, 0x02, static_cast<uint8_t>(1u << (x & 3)));
    qv_machine_vga_write(page + uint32_t(y) * 80 + uint32_t(x) / 4, c);
}

TEST(VgaModePictures, ModeXPageFlipWithASplitScreen) {
    EmulatedPc& pc = testing::startMachine();
    setModeX();
    constexpr uint32_t kPage1 = 320 * 240 / 4;
    paintCard([](int x, int y, uint8_t c) { modeXPixel(0, x, y, static_cast<uint8_t>(32 + c)); }, 320, 240, 16);
    paintCard([&](int x, int y, uint8_t c) { modeXPixel(kPage1, 319 - x, y, c); }, 320, 240, 16);
    uint16_t w = 0, h = 0;
    qv_machine_picture(nullptr, 0, &w, &h);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 240);
    // Show page 1, and below scan line 399 (picture line 200) the top of
    // page 0.
    outIndexed(0x3D4, 0x0C, kPage1 >> 8);
    outIndexed(0x3D4, 0x0D, kPage1 & 0xFF);
    outIndexed(0x3D4, 0x18, 0x8F);
    outIndexed(0x3D4, 0x09, 0x01);  // line compare bit 9 clear
    std::string problem = testing::compareWithGolden(pc, "mode-x-split");
    EXPECT_TRUE(problem.empty()) << problem;
}

TEST(VgaModePictures, Mode04hShowsTheInterleavedCgaMemory) {
    EmulatedPc& pc = testing::startMachine();
    SETMODE(0x04);
    uint8_t* memory = static_cast<uint8_t*>(qv_machine_linear(0xB8000, 0x4000));
    ASSERT_NE(memory, nullptr);
    paintCard(
        [&](int x, int y, uint8_t c) {
            uint8_t& b = memory[(y & 1) * 0x2000 + (y >> 1) * 80 + x / 4];
            unsigned shift = 6 - 2 * (x & 3);
            b = static_cast<uint8_t>((b & ~(3u << shift)) | (c & 3u) << shift);
        },
        320, 200, 4);
    std::string problem = testing::compareWithGolden(pc, "mode-04h");
    EXPECT_TRUE(problem.empty()) << problem;
}

struct AddressCase {
    const char* name;
    uint8_t underline, modeControl;  // CRTC 14h and 17h
    uint32_t counter, rowScan;
    uint32_t expected;
};

const AddressCase kAddressCases[] = {
    {"byte", 0x00, 0xE3, 0x1234, 0, 0x1234},
    {"byte_wraps_at_64k", 0x00, 0xE3, 0x11234, 0, 0x1234},
    {"word_ma15_into_bit0", 0x00, 0xA3, 0x8001, 0, 0x0003},
    {"word_ma13_into_bit0", 0x00, 0x83, 0x2001, 0, 0x4003},
    {"word", 0x00, 0xA3, 0x1234, 0, 0x2468},
    {"doubleword", 0x40, 0xA3, 0x0010, 0, 0x0040},
    {"doubleword_wins_over_byte", 0x40, 0xE3, 0x4001, 0, 0x0004},
    {"cga_row_scan_bit13", 0x00, 0xA2, 0x0005, 1, 0x200A},
    {"cga_row_scan_0", 0x00, 0xA2, 0x1005, 0, 0x000A},
    {"hercules_row_scan_bit14", 0x00, 0xA1, 0x0005, 2, 0x400A},
};

class CrtcAddressing : public ::testing::TestWithParam<AddressCase> {};

TEST_P(CrtcAddressing, CharacterClockAddress) {
    const AddressCase& c = GetParam();
    EmulatedPc& pc = testing::startMachine();
    SETMODE(0x12);
    outIndexed(0x3D4, 0x14, c.underline);
    outIndexed(0x3D4, 0x17, c.modeControl);
    emulated::VgaRaster raster(pc.crtc(), pc.sequencer(), pc.graphics(), pc.attribute(), pc.vgaMemory());
    EXPECT_EQ(raster.address(c.counter, c.rowScan), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CrtcAddressing, ::testing::ValuesIn(kAddressCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VgaModePictures, PelPanningShiftsTheLineAndTheSplitKeepsIt) {
    EmulatedPc& pc = testing::startMachine();
    SETMODE(0x12);
    // Plane 0's first byte: one pixel lit at x = 3.
    pc.vgaMemory().setPlane(0, 0, 0x10);
    pc.vgaMemory().setPlane(0, 80 * 479, 0x10);
    auto litAt = [&](int y) {
        uint16_t w = 0, h = 0;
        std::vector<uint8_t> rgb(640 * 480 * 3);
        qv_machine_picture(rgb.data(), rgb.size(), &w, &h);
        for (int x = 0; x < 640; ++x)
            if (rgb[(size_t(y) * 640 + x) * 3 + 2]) return x;
        return -1;
    };
    EXPECT_EQ(litAt(0), 3);
    qv_machine_inp(0x3DA);
    qv_machine_outp(0x3C0, 0x33);
    qv_machine_outp(0x3C0, 2);
    EXPECT_EQ(litAt(0), 1);
    // A split at scan line 0: line 1 on shows address 0, panned as well
    // (attribute mode control bit 5 clear).
    outIndexed(0x3D4, 0x18, 0x00);
    outIndexed(0x3D4, 0x07, 0x0E);
    outIndexed(0x3D4, 0x09, 0x00);
    EXPECT_EQ(litAt(1), 1);
}

// Any register values at all: the picture stays inside the planes and its
// size inside what the registers can say (256 clocks, 1024 lines).
TEST(VgaModePictures, RandomRegistersNeverLeaveThePlanes) {
    EmulatedPc& pc = testing::startMachine();
    uint32_t state = 24;
    auto next = [&] {
        state = state * 1103515245u + 12345u;
        return static_cast<uint8_t>(state >> 16);
    };
    for (int round = 0; round < 200; ++round) {
        SETMODE(round % 3 == 0 ? 0x13 : round % 3 == 1 ? 0x12 : 0x04);
        for (int i = 0; i < 40; ++i) {
            outIndexed(0x3D4, next() % 0x19, next());
            outIndexed(0x3C4, next() % 5, next());
            outIndexed(0x3CE, next() % 9, next());
            qv_machine_inp(0x3DA);
            qv_machine_outp(0x3C0, next() % 0x15);
            qv_machine_outp(0x3C0, next());
            qv_machine_vga_write(static_cast<uint32_t>(next()) << 9 | next(), next());
        }
        uint16_t w = 0, h = 0;
        qv_machine_picture(nullptr, 0, &w, &h);
        ASSERT_GE(w, 1);
        ASSERT_LE(w, 2048);
        ASSERT_GE(h, 1);
        ASSERT_LE(h, 1024);
        std::vector<uint8_t> rgb(size_t{w} * h * 3);
        ASSERT_EQ(qv_machine_picture(rgb.data(), rgb.size(), &w, &h), 1);
        EXPECT_GT(pc.clock().timing().refreshMilliHz, 0u);
    }
}

}  // namespace
}  // namespace quorvan
