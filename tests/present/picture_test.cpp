// The monitor picture and its PNG file.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

// Asks for the size first with a null buffer of 0 bytes, then allocates 3 bytes a pixel and
// fetches the picture. At 640 x 480 that is 921,600 bytes. The caller's width and height are set
// by the first call, so they are valid even if the expectation on the second one fails.
std::vector<uint8_t> picture(uint16_t& width, uint16_t& height) {
    qv_machine_picture(nullptr, 0, &width, &height);
    std::vector<uint8_t> rgb(size_t{width} * height * 3);
    EXPECT_EQ(qv_machine_picture(rgb.data(), rgb.size(), &width, &height), 1);
    return rgb;
}

// Port 3C8h selects the entry to write, and the next three writes to 3C9h are taken as its red,
// green and blue. The order therefore matters. Components are 6-bit, 0 to 63.
void setDac(uint8_t index, uint8_t r, uint8_t g, uint8_t b) {
    platform().outPort(0x3C8, index);
    platform().outPort(0x3C9, r);
    platform().outPort(0x3C9, g);
    platform().outPort(0x3C9, b);
}

TEST(Picture, ShowsVideoMemoryThroughTheDac) {
    testing::startMachine();
    SETVESAMODE(0x4101);
    uint8_t* video = qv_machine_video_memory(nullptr);
    // Column 10 of the last line. Lines follow each other every 640 bytes here, so the offset is
    // 479 * 640 + 10 = 306570, far beyond a single 64 KB bank.
    video[479 * 640 + 10] = 200;
    setDac(200, 63, 32, 1);
    uint16_t w = 0, h = 0;
    std::vector<uint8_t> rgb = picture(w, h);
    ASSERT_EQ(w, 640);
    ASSERT_EQ(h, 480);
    const uint8_t* p = &rgb[(479 * 640 + 10) * 3];
    // The 6-bit components are widened by repeating their top bits at the bottom: 63 gives 252 + 3
    // = 255, 32 gives 128 + 2 = 130, and 1 gives 4 + 0 = 4.
    EXPECT_EQ(p[0], 255);
    EXPECT_EQ(p[1], 130);
    EXPECT_EQ(p[2], 4);
    // A buffer one byte too small is refused with 0.
    EXPECT_EQ(qv_machine_picture(rgb.data(), rgb.size() - 1, &w, &h), 0);
}

TEST(Picture, PanningAndTheSplitScreen) {
    testing::startMachine();
    SETVESAMODE(0x4101);
    GETMODEINFO(0x101);
    SETPARAMS(640, 480);
    SETVIRTUAL(1024, 960, 20);  // status area: lines 0-19; main view from line 20
    uint8_t* video = qv_machine_video_memory(nullptr);
    for (uint32_t y = 0; y < 960; ++y) std::memset(video + y * 1024, static_cast<int>(y & 0xFF), 1024);
    video[20 * 1024 + 5] = 7;  // first shown pixel of the main view after SCROLLTO(5, 20)
    SCROLLTO(5, 20);
    uint16_t w = 0, h = 0;
    std::vector<uint8_t> rgb = picture(w, h);
    // The picture is RGB, so an index is checked by its DAC colour. Two indices with the same
    // colour could not be told apart here.
    auto shows = [&](int x, int y, uint8_t index) {
        uint8_t dac[3];
        qv_machine_dac_entry(index, dac);
        const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
        return p[0] == emulated::VgaDac::to8Bit(dac[0]) && p[1] == emulated::VgaDac::to8Bit(dac[1]) &&
               p[2] == emulated::VgaDac::to8Bit(dac[2]);
    };
    EXPECT_TRUE(shows(0, 0, 7));
    EXPECT_TRUE(shows(1, 0, 20));
    // Lines 0-459 are the main view (memory lines 20-479); lines 460-479
    // show memory from offset 0, unpanned: all 20 lines of the status area.
    EXPECT_TRUE(shows(100, 459, 479 & 0xFF));
    EXPECT_TRUE(shows(0, 460, 0));
    EXPECT_TRUE(shows(100, 479, 19));
    QV_DISPLAY_STATE d{};
    qv_machine_display(&d);
    // The last line of the main view: 480 - 20 - 1 = 459.
    EXPECT_EQ(d.line_compare, 459);
    // CRTC register 18h holds the low 8 bits of the line compare value: 459 is 1CBh, so CBh
    // remains.
    EXPECT_EQ(qv_machine_crtc_register(0x18), 0xCB);
}

TEST(Picture, TextModeShowsTheCharactersInTheirAttributes) {
    emulated::EmulatedPc& pc = testing::startMachine();
    const std::string text = "Hello, text mode!";
    pc.consoleWrite({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    uint16_t w = 0, h = 0;
    std::vector<uint8_t> rgb = picture(w, h);
    ASSERT_EQ(w, 720);
    ASSERT_EQ(h, 400);
    // Counts the pixels of 9-dot cell (row, column) that show DAC entry `index`.
    auto count = [&](int row, int column, uint8_t index) {
        uint8_t dac[3];
        qv_machine_dac_entry(index, dac);
        int n = 0;
        for (int y = row * 16; y < row * 16 + 16; ++y) {
            for (int x = column * 9; x < column * 9 + 9; ++x) {
                const uint8_t* p = &rgb[(size_t(y) * w + x) * 3];
                n += p[0] == emulated::VgaDac::to8Bit(dac[0]) && p[1] == emulated::VgaDac::to8Bit(dac[1]) &&
                     p[2] == emulated::VgaDac::to8Bit(dac[2]);
            }
        }
        return n;
    };
    EXPECT_GT(count(0, 0, 7), 10);            // "H" in grey on black
    EXPECT_EQ(count(0, 0, 7) + count(0, 0, 0), 144);
    EXPECT_EQ(count(0, 6, 0), 144);           // the space is all background
    EXPECT_EQ(count(1, 0, 0), 144);           // so is the next line
    // An attribute of its own: yellow on blue.
    pc.memory().conventional[0xB8000 + 2 * 80 * 2 + 1] = 0x1E;
    pc.memory().conventional[0xB8000 + 2 * 80 * 2] = 'A';
    rgb = picture(w, h);
    // Colour 14 shows DAC entry 3Eh, as the attribute palette of mode 3 says.
    EXPECT_GT(count(2, 0, 0x3E), 10);
    EXPECT_EQ(count(2, 0, 0x3E) + count(2, 0, 1), 144);
}

TEST(Picture, PngFileHoldsThePicture) {
    testing::startMachine();
    SETVESAMODE(0x4100);
    qv_machine_video_memory(nullptr)[0] = 15;
    std::string path = ::testing::TempDir() + "quorvan_picture_test.png";
    ASSERT_EQ(qv_machine_save_png(path.c_str()), 1);
    FILE* f = fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_init_io(png, f);
    // The header must be read before the size, colour type and palette can be asked for, and
    // before the first row.
    png_read_info(png, info);
    EXPECT_EQ(png_get_image_width(png, info), 640u);
    EXPECT_EQ(png_get_image_height(png, info), 400u);
    // 256-colour modes are written indexed: the pixel is the index, its
    // palette entry the colour.
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    png_colorp colours = nullptr;
    int count = 0;
    png_get_PLTE(png, info, &colours, &count);
    ASSERT_EQ(count, 256);
    // At one index byte a pixel, a row of this file takes 640 bytes.
    std::vector<uint8_t> row(640);
    png_read_row(png, row.data(), nullptr);
    EXPECT_EQ(row[0], 15);
    EXPECT_EQ(colours[15].red, 255);  // entry 15 is white
    png_destroy_read_struct(&png, &info, nullptr);
    fclose(f);
    std::filesystem::remove(path);
}

TEST(Picture, UnwritablePathLeavesNothing) {
    testing::startMachine();
    std::string path = ::testing::TempDir() + "no-such-dir/shot.png";
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(qv_machine_save_png(path.c_str()), 0);
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("cannot write"), std::string::npos);
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace quorvan
