// VBE mode 102h, 800 x 600 in 16 colours: the VGA's four planes at A000h,
// described, set, shown and saved as a VBE BIOS does it.
#include <gtest/gtest.h>

#include <vector>

#include "platform/emulated/scanout.h"
#include "platform/emulated/video_bios.h"
#include "support/firmware_client.h"

namespace quorvan {
namespace {

using testing::FirmwareClient;
using testing::vbeConfig;

constexpr uint16_t kOk = 0x004F, kNotInHardware = 0x024F;

uint16_t ax(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.eax); }

TEST(VbePlanarMode, ModeInformationAtEveryVersion) {
    for (uint16_t version : {0x0102, 0x0200, 0x0300}) {
        SCOPED_TRACE(::testing::Message() << "VBE " << std::hex << version);
        // Even 1 MB of video memory holds it: the mode lives in the planes.
        FirmwareClient client(vbeConfig(version, 1));
        FirmwareClient::AlignedModeInfo info = client.modeInfo(0x102);
        // Supported, colour graphics; no linear frame buffer, no scheduled
        // display start.
        EXPECT_EQ(info.modeAttributes, 0x0001 | 0x0002 | 0x0008 | 0x0010);
        EXPECT_EQ(info.xResolution, 800);
        EXPECT_EQ(info.yResolution, 600);
        EXPECT_EQ(info.bytesPerScanLine, 100);
        EXPECT_EQ(info.bitsPerPixel, 4);
        EXPECT_EQ(info.numberOfPlanes, 4);
        EXPECT_EQ(info.memoryModel, 3);
        EXPECT_EQ(info.numberOfImagePages, 0);
        EXPECT_EQ(info.winASegment, 0xA000);
        EXPECT_EQ(info.winSize, 64);
        EXPECT_EQ(info.yCharSize, 16);
        EXPECT_EQ(info.physBasePtr, 0u);
        EXPECT_EQ(info.linBytesPerScanLine, 0);
    }
}

TEST(VbePlanarMode, SetShowsThePlanesAtSixtyHertz) {
    FirmwareClient client(vbeConfig(0x0200));
    emulated::EmulatedPc& pc = client.pc;
    ASSERT_EQ(ax(client.call(0x4F02, 0x0102)), kOk);
    EXPECT_EQ(static_cast<uint16_t>(client.call(0x4F03).ebx), 0x0102);
    const uint8_t* bda = pc.memory().bda();
    struct Field {
        uint8_t at;
        uint16_t value;
        bool word;
    };
    for (Field f : {Field{0x49, 0x6A, false}, Field{0x4A, 100, true}, Field{0x4C, 60000, true},
                    Field{0x4E, 0, true}, Field{0x62, 0, false}, Field{0x63, 0x3D4, true},
                    Field{0x84, 36, false}, Field{0x85, 16, true}}) {
        const uint16_t got = f.word ? static_cast<uint16_t>(bda[f.at] | bda[f.at + 1] << 8) : bda[f.at];
        EXPECT_EQ(got, f.value) << "BIOS data " << std::hex << int(f.at) << "h";
    }
    EXPECT_EQ(pc.clock().timing().activeLines, 600);
    EXPECT_NEAR(pc.clock().timing().refreshMilliHz, 60000u, 500u);

    // The last pixel of the last line in colour 9 (planes 0 and 3), the
    // first of the first in colour 4 (plane 2).
    const uint32_t last = 100u * 600 - 1;
    pc.vgaMemory().setPlane(0, last, 0x01);
    pc.vgaMemory().setPlane(3, last, 0x01);
    pc.vgaMemory().setPlane(2, 0, 0x80);
    const emulated::Picture picture = emulated::scanout(pc);
    ASSERT_EQ(picture.width, 800);
    ASSERT_EQ(picture.height, 600);
    auto rgb = [&](uint32_t x, uint32_t y) {
        const uint8_t* p = &picture.rgb[(size_t{y} * 800 + x) * 3];
        return uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    };
    EXPECT_EQ(rgb(799, 599), 0x5555FFu) << "bright blue";
    EXPECT_EQ(rgb(0, 0), 0xAA0000u) << "red";
    EXPECT_EQ(rgb(1, 0), 0x000000u);
}

TEST(VbePlanarMode, NoLinearFrameBufferAndTheModeStays) {
    FirmwareClient client(vbeConfig(0x0300));
    client.call(0x0003);
    EXPECT_EQ(ax(client.call(0x4F02, 0x4102)), kNotInHardware);
    EXPECT_EQ(client.pc.bios().display().biosMode, 0x03);
    EXPECT_EQ(client.pc.memory().bdaByte(0x49), 0x03);
}

// The window, scan-line length and display start belong to the packed
// modes: in 102h they answer 034Fh, as in the BIOS's planar modes, and a
// program moves the picture through the CRT controller's start address.
TEST(VbePlanarMode, WindowLineLengthAndStartAreTheCrtControllers) {
    FirmwareClient client(vbeConfig(0x0300));
    ASSERT_EQ(ax(client.call(0x4F02, 0x0102)), kOk);
    constexpr uint16_t kInvalidInMode = 0x034F;
    EXPECT_EQ(ax(client.call(0x4F05, 0x0000, 0, 0)), kInvalidInMode);
    EXPECT_EQ(ax(client.call(0x4F06, 0x0001)), kInvalidInMode);
    EXPECT_EQ(ax(client.call(0x4F07, 0x0000, 0, 8)), kInvalidInMode);
    EXPECT_EQ(client.pc.crtc().reg(0x0C), 0);
    EXPECT_EQ(client.pc.crtc().reg(0x0D), 0);
    EXPECT_EQ(client.pc.crtc().reg(0x13), 50) << "100 bytes a line";
}

TEST(VbePlanarMode, SavedAndRestoredAroundTextMode) {
    FirmwareClient client(vbeConfig(0x0200));
    emulated::EmulatedPc& pc = client.pc;
    ASSERT_EQ(ax(client.call(0x4F02, 0x0102)), kOk);
    pc.vgaMemory().setPlane(1, 4321, 0x5A);
    const emulated::Picture before = emulated::scanout(pc);
    ASSERT_EQ(ax(client.call(0x4F04, 0, 0x0007, 0x01)), kOk);
    // The text mode's font load takes plane 2's first 8 KB, as a VGA BIOS's
    // does; a program that shells out keeps what it has there.
    std::vector<uint8_t> fontArea(0x2000);
    for (uint32_t o = 0; o < fontArea.size(); ++o) fontArea[o] = pc.vgaMemory().plane(2, o);
    client.call(0x0083);
    ASSERT_EQ(ax(client.call(0x4F04, 0, 0x0007, 0x02)), kOk);
    for (uint32_t o = 0; o < fontArea.size(); ++o) pc.vgaMemory().setPlane(2, o, fontArea[o]);
    EXPECT_EQ(static_cast<uint16_t>(client.call(0x4F03).ebx), 0x0102);
    EXPECT_EQ(pc.clock().timing().activeLines, 600);
    const emulated::Picture after = emulated::scanout(pc);
    EXPECT_EQ(after.width, 800);
    EXPECT_EQ(after.rgb, before.rgb);
}

}  // namespace
}  // namespace quorvan
