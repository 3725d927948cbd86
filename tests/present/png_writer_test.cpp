// PNG files of the monitor: indexed in every 256-colour mode, with the
// indices shown (panning and split applied) and the DAC through the pixel
// mask as palette; RGB in text mode; nothing left when a file cannot be made.
#include <gtest/gtest.h>

#include <ostream>
#include <png.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/emulated/pixel_formats.h"
#include "platform/emulated/scanout.h"
#include "present/capture_files.h"
#include "present/png_writer.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan::testing {
namespace {

// Turns a 6-bit DAC component into 8 bits by copying its top two bits into the low end, so that 0
// stays 0 and 63 becomes 255 rather than 252.
uint8_t widen(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// The index goes out first, then red, green and blue in that order through the same data port.
void setDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    qv_machine_outp(0x3C8, index);
    qv_machine_outp(0x3C9, r);
    qv_machine_outp(0x3C9, g);
    qv_machine_outp(0x3C9, b);
}

// Builds the expected picture straight from video memory, using the split line the machine
// reports, and compares it with the indices read back from the file.
TEST(IndexedPng, PixelsAreTheIndicesShownWithPanningAndSplit) {
    startMachine();
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    SETVIRTUAL(1024, 960, 24);
    CREATEVSEG();
    uint8_t* video = qv_machine_video_memory(nullptr);
    // One column to the right adds 7 to the value. One line down adds 1, because 1024 * 7 is a
    // multiple of 256. A picture shifted by a single column or line therefore differs everywhere.
    for (uint32_t i = 0; i < 1024 * 960; ++i) video[i] = static_cast<uint8_t>((i * 7 + i / 1024) & 0xFF);
    SCROLLTO(13, 40);
    QV_DISPLAY_STATE d;
    ASSERT_EQ(qv_machine_display(&d), 1);
    const uint32_t split = d.line_compare;
    ASSERT_LT(split, 479u);  // a status area shows at the bottom

    ScratchFolder folder;
    ASSERT_EQ(qv_machine_save_png(folder.path("shot.png").c_str()), 1);
    const PngFile png = readPngFile(folder.path("shot.png"));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    ASSERT_EQ(png.width, 640u);
    ASSERT_EQ(png.height, 480u);
    std::vector<uint8_t> expected(640 * 480);
    for (uint32_t y = 0; y < 480; ++y) {
        const uint8_t* line = y <= split ? video + (40 + y) * 1024 + 13 : video + (y - split - 1) * 1024;
        std::memcpy(&expected[y * 640], line, 640);
    }
    emulated::ShownPalette palette;
    std::copy(png.palette.begin(), png.palette.end(), palette.begin());
    EXPECT_TRUE(samePicture("IndexedPng-split", png.pixels, expected, 640, 480, palette));
    // The finished file must be the only one in the folder, with no temporary file beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"shot.png"});
}

TEST(IndexedPng, ThePaletteIsTheDacThroughThePixelMask) {
    startMachine();
    SETMODE(0x13);
    for (unsigned i = 0; i < 256; ++i) setDac(uint8_t(i), uint8_t(i & 63), uint8_t((i * 3) & 63), uint8_t(63 - (i & 63)));
    // The pixel mask register is ANDed with each index before the DAC lookup, so with 0Fh only
    // entries 0 to 15 can show.
    qv_machine_outp(0x3C6, 0x0F);
    ScratchFolder folder;
    ASSERT_EQ(qv_machine_save_png(folder.path("mask.png").c_str()), 1);
    const PngFile png = readPngFile(folder.path("mask.png"));
    ASSERT_TRUE(png.ok) << png.error;
    ASSERT_EQ(png.width, 320u);
    ASSERT_EQ(png.height, 200u);
    ASSERT_EQ(png.palette.size(), 256u);
    for (unsigned i = 0; i < 256; ++i) {
        // Entry 37, for instance, is masked to 5, whose DAC components are 5, 15 and 58. Widened,
        // the file's palette must hold 20, 60 and 235 there.
        const unsigned shown = i & 0x0F;
        const emulated::Rgb want{widen(uint8_t(shown & 63)), widen(uint8_t((shown * 3) & 63)),
                                 widen(uint8_t(63 - (shown & 63)))};
        EXPECT_EQ(png.palette[i], want) << "entry " << i;
    }
    // No index is transparent, so the file must carry no alpha values.
    EXPECT_TRUE(png.alpha.empty());
}

// A VBE mode number without its flag bits, and the picture size expected of it.
struct ModeCase {
    uint16_t mode;
    uint32_t width, height;
};

// GoogleTest finds this overload by its name and argument type and uses it to show the parameter
// in messages, in place of the raw bytes of the struct.
void PrintTo(const ModeCase& c, std::ostream* os) { *os << "mode " << std::hex << c.mode; }

class IndexedPngModes : public ::testing::TestWithParam<ModeCase> {};

TEST_P(IndexedPngModes, EveryVbeModeIsWrittenIndexedAtItsSize) {
    const ModeCase& c = GetParam();
    startMachine();
    // Bit 4000h asks for the linear frame buffer, so mode 101h is set as 4101h.
    SETVESAMODE(static_cast<uint16_t>(c.mode | 0x4000));
    uint8_t* video = qv_machine_video_memory(nullptr);
    video[0] = 3;
    // The last pixel of the picture, given that lines follow each other without a gap. In the 1280
    // x 1024 mode this is offset 1310719. Together with pixel 0 it shows that neither end of the
    // picture is lost.
    video[c.width * c.height - 1] = 250;
    ScratchFolder folder;
    ASSERT_EQ(qv_machine_save_png(folder.path("m.png").c_str()), 1);
    const PngFile png = readPngFile(folder.path("m.png"));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    ASSERT_EQ(png.width, c.width);
    ASSERT_EQ(png.height, c.height);
    EXPECT_EQ(png.pixels.front(), 3);
    EXPECT_EQ(png.pixels.back(), 250);
}

INSTANTIATE_TEST_SUITE_P(Modes, IndexedPngModes,
                         ::testing::Values(ModeCase{0x100, 640, 400}, ModeCase{0x101, 640, 480},
                                           ModeCase{0x103, 800, 600}, ModeCase{0x105, 1024, 768},
                                           ModeCase{0x107, 1280, 1024}),
                         [](const ::testing::TestParamInfo<ModeCase>& info) {
                             // Test names may hold only letters, digits and underscores, and must
                             // differ within the suite. Mode 101h becomes "mode101h".
                             char name[16];
                             std::snprintf(name, sizeof name, "mode%03Xh", info.param.mode);
                             return std::string(name);
                         });

TEST(IndexedPng, TextModeStaysRgb) {
    emulated::EmulatedPc& pc = startMachine();
    // The length 6 covers the four letters, the carriage return and the line feed, without the
    // terminating zero.
    pc.consoleWrite({reinterpret_cast<const uint8_t*>("Text\r\n"), 6});
    ScratchFolder folder;
    ASSERT_EQ(qv_machine_save_png(folder.path("text.png").c_str()), 1);
    const PngFile png = readPngFile(folder.path("text.png"));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB);
    uint16_t w = 0, h = 0;
    qv_machine_picture(nullptr, 0, &w, &h);
    std::vector<uint8_t> rgb(size_t{w} * h * 3);
    ASSERT_EQ(qv_machine_picture(rgb.data(), rgb.size(), &w, &h), 1);
    EXPECT_EQ(png.width, w);
    // The file must hold the same bytes that the picture call returns, so both ways of reading the
    // screen agree.
    EXPECT_TRUE(png.pixels == rgb);
}

TEST(IndexedPng, ATransparentIndexAndAShortPalette) {
    const uint8_t pixels[6] = {0, 1, 2, 2, 1, 0};
    const emulated::Rgb colours[3] = {{1, 2, 3}, {40, 50, 60}, {255, 0, 128}};
    present::IndexedPicture p;
    p.width = 3;
    p.height = 2;
    p.indices = pixels;
    // The stride equals the width, so the second line starts at the fourth byte of the array.
    p.stride = 3;
    p.palette = colours;
    p.colours = 3;
    p.transparentIndex = 0;
    ScratchFolder folder;
    std::string error;
    ASSERT_TRUE(present::writeIndexedPng(folder.path("t.png"), p, error)) << error;
    const PngFile png = readPngFile(folder.path("t.png"));
    ASSERT_TRUE(png.ok) << png.error;
    EXPECT_EQ(png.pixels, std::vector<uint8_t>(pixels, pixels + 6));
    // The palette keeps its three entries and is not filled up to 256.
    EXPECT_EQ(png.palette, std::vector<emulated::Rgb>(colours, colours + 3));
    // PNG lets the alpha list stop early and takes later entries as opaque. With index 0
    // transparent, a single 0 is enough.
    EXPECT_EQ(png.alpha, std::vector<uint8_t>{0});
}

TEST(IndexedPng, AFileThatCannotBeMadeLeavesNothing) {
    startMachine();
    SETMODE(0x13);
    ScratchFolder folder;
    std::filesystem::create_directory(folder.path("taken"));
    ::testing::internal::CaptureStderr();
    // Two different failures: a folder already has the target's name, and then a parent folder is
    // missing. Each must print one line, which gives the two newlines counted below.
    EXPECT_EQ(qv_machine_save_png(folder.path("taken").c_str()), 0);  // a folder of that name
    EXPECT_EQ(qv_machine_save_png(folder.path("none/x.png").c_str()), 0);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 2) << err;
    // The folder that was there before must survive, with nothing new beside it.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"taken"});
}

}  // namespace
}  // namespace quorvan::testing
