// The canvas's pixels and the browser build's PNG files, checked natively:
// both must hold exactly the monitor picture.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "platform/emulated/scanout.h"
#include "present/canvas_pixels.h"
#include "present/stored_png.h"
#include "quorvan.h"
#include "quorvan/machine.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

// Every DAC entry a colour of its own, video memory random: each mode's
// picture uses all 256 entries.
void fillMachine(uint32_t seed) {
    std::mt19937 random(seed);
    platform().outPort(0x3C8, 0);
    for (int i = 0; i < 256 * 3; ++i) platform().outPort(0x3C9, static_cast<uint8_t>(random() & 63));
    uint32_t size = 0;
    uint8_t* video = qv_machine_video_memory(&size);
    for (uint32_t i = 0; i < 1024 * 800; ++i) video[i] = static_cast<uint8_t>(random());
}

struct ModeCase {
    const char* name;
    uint16_t mode;  // VBE mode with bit 14, or a BIOS mode
};

class CanvasPixels : public ::testing::TestWithParam<ModeCase> {};

TEST_P(CanvasPixels, AreTheMonitorPictureInCanvasByteOrder) {
    emulated::EmulatedPc& pc = testing::startMachine();
    uint32_t seed = 20240611u + GetParam().mode;
    if (GetParam().mode >= 0x100) SETVESAMODE(GetParam().mode);
    else SETMODE(GetParam().mode);
    fillMachine(seed);
    emulated::Snapshot snapshot;
    emulated::takeSnapshot(pc, snapshot);
    std::vector<uint32_t> canvas;
    present::snapshotToRgba(snapshot, canvas);
    emulated::Picture expected = emulated::scanout(pc);
    ASSERT_EQ(canvas.size(), size_t{expected.width} * expected.height) << "seed " << seed;
    std::vector<uint8_t> bytes(canvas.size() * 4);
    std::memcpy(bytes.data(), canvas.data(), bytes.size());  // as the page's ImageData reads them
    for (size_t i = 0; i < canvas.size(); ++i) {
        const uint8_t* rgba = &bytes[i * 4];
        const uint8_t* rgb = &expected.rgb[i * 3];
        ASSERT_TRUE(rgba[0] == rgb[0] && rgba[1] == rgb[1] && rgba[2] == rgb[2] && rgba[3] == 255)
            << "pixel " << i % expected.width << ", " << i / expected.width << " seed " << seed;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, CanvasPixels,
                         ::testing::Values(ModeCase{"Text", 3}, ModeCase{"Mode13h", 0x13},
                                           ModeCase{"Vbe640x480", 0x4101}, ModeCase{"Vbe1024x768", 0x4105}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CanvasPixels, SamePictureLooksAtSizeIndicesAndColours) {
    emulated::Snapshot a;
    a.width = 2;
    a.height = 1;
    a.indices = {1, 2};
    emulated::Snapshot b = a;
    b.retrace = 9;  // a later retrace of the same picture
    EXPECT_TRUE(present::samePicture(a, b));
    b.indices[1] = 3;
    EXPECT_FALSE(present::samePicture(a, b));
    b = a;
    b.palette[2].green = 1;
    EXPECT_FALSE(present::samePicture(a, b));
    b = a;
    b.width = 1;
    b.height = 2;
    EXPECT_FALSE(present::samePicture(a, b));
}

// Reads a PNG with libpng as 8-bit RGB.
std::vector<uint8_t> decodePng(const std::vector<uint8_t>& file, uint32_t& width, uint32_t& height) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, file.data(), file.size())) return {};
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr)) return {};
    width = image.width;
    height = image.height;
    return rgb;
}

TEST(StoredPng, LibpngReadsBackEveryPixel) {
    // Sizes around the 65535-byte stored block: one block, exactly one
    // full block, and many.
    struct Size {
        uint16_t width, height;
    };
    for (Size size : {Size{1, 1}, Size{3, 7}, Size{21845, 1}, Size{4369, 5}, Size{640, 480}}) {
        emulated::Picture picture;
        picture.width = size.width;
        picture.height = size.height;
        picture.rgb.resize(size_t{size.width} * size.height * 3);
        std::mt19937 random(size.width * 31u + size.height);
        for (uint8_t& b : picture.rgb) b = static_cast<uint8_t>(random());
        uint32_t width = 0, height = 0;
        std::vector<uint8_t> rgb = decodePng(present::encodeStoredPng(picture), width, height);
        ASSERT_EQ(width, size.width);
        ASSERT_EQ(height, size.height);
        EXPECT_EQ(rgb, picture.rgb) << size.width << " x " << size.height;
    }
}

}  // namespace
}  // namespace quorvan
