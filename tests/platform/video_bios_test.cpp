// The emulated video BIOS as a real-mode client sees it.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/emulated/emulated_pc.h"
#include "platform/firmware_blocks.h"
#include "support/test_machine.h"

namespace quorvan {
namespace {

using emulated::EmulatedPc;
using testing::quietConfig;

struct Bios : ::testing::Test {
    EmulatedPc pc{quietConfig()};
    DosBlock block = pc.dpmiAllocateDosMemory(0x20);  // 512 bytes

    uint8_t* buffer() { return pc.resolveSelector(block.selector).data(); }

    RealModeCallRegs call(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
        RealModeCallRegs r{};
        r.eax = eax;
        r.ebx = ebx;
        r.ecx = ecx;
        r.edx = edx;
        r.es = block.segment;
        EXPECT_TRUE(pc.dpmiSimulateRealModeInterrupt(0x10, 0, 0, r));
        return r;
    }

    const uint8_t* realMode(uint32_t farPointer) {
        return pc.memory().conventional.data() + ((farPointer >> 16) << 4) + (farPointer & 0xFFFF);
    }
};

TEST_F(Bios, ControllerInformation) {
    std::memset(buffer(), 0xEE, 512);
    RealModeCallRegs r = call(0x4F00);
    EXPECT_EQ(r.eax & 0xFFFF, 0x004Fu);
    VbeInfoBlock info;
    std::memcpy(&info, buffer(), sizeof info);
    EXPECT_EQ(std::memcmp(info.vbeSignature, "VESA", 4), 0);
    EXPECT_EQ(info.vbeVersion, 0x0200);
    EXPECT_EQ(info.totalMemory, 128);  // 8 MB in 64 KB blocks
    EXPECT_STREQ(reinterpret_cast<const char*>(realMode(info.oemStringPtr)), "QUORVAN emulated VBE adapter");
    const uint8_t* list = realMode(info.videoModePtr);
    std::vector<uint16_t> modes;
    for (int i = 0; list[2 * i] | (list[2 * i + 1] << 8); ++i) {
        uint16_t m = static_cast<uint16_t>(list[2 * i] | (list[2 * i + 1] << 8));
        if (m == 0xFFFF) break;
        modes.push_back(m);
    }
    EXPECT_EQ(modes, (std::vector<uint16_t>{0x100, 0x101, 0x103, 0x105, 0x107}));
    // Without a "VBE2" request only 256 bytes are written.
    EXPECT_EQ(buffer()[256], 0xEE);
    std::memcpy(buffer(), "VBE2", 4);
    call(0x4F00);
    EXPECT_EQ(buffer()[256], 0x00);
}

TEST_F(Bios, ModeInformationFollowsTheScanLineLengthOfTheCurrentMode) {
    call(0x4F02, 0x4103);
    RealModeCallRegs r = call(0x4F06, 0x00, 1000);
    EXPECT_EQ(r.eax & 0xFFFF, 0x004Fu);
    EXPECT_EQ(r.ebx & 0xFFFF, 1000u);
    EXPECT_EQ(r.ecx & 0xFFFF, 1000u);
    EXPECT_EQ(r.edx & 0xFFFF, 8u * 1024 * 1024 / 1000);
    call(0x4F01, 0, 0x103);
    ModeInfoBlock info;
    std::memcpy(&info, buffer(), sizeof info);
    EXPECT_EQ(info.bytesPerScanLine, 1000);
    call(0x4F01, 0, 0x101);
    std::memcpy(&info, buffer(), sizeof info);
    EXPECT_EQ(info.bytesPerScanLine, 640);
    // Too long for video memory: refused, nothing changes.
    r = call(0x4F06, 0x00, 0xFFFF);
    EXPECT_EQ(r.eax & 0xFFFF, 0x024Fu);
    r = call(0x4F06, 0x01);
    EXPECT_EQ(r.ebx & 0xFFFF, 1000u);
}

TEST_F(Bios, FunctionsOutsideAVbeModeFail) {
    EXPECT_EQ(call(0x4F06, 0x00, 1024).eax & 0xFFFF, 0x034Fu);
    EXPECT_EQ(call(0x4F07, 0x00, 0, 10).eax & 0xFFFF, 0x034Fu);
    EXPECT_EQ(call(0x4F02, 0x4199).eax & 0xFFFF, 0x014Fu);
    EXPECT_EQ(call(0x4F01, 0, 0x199).eax & 0xFFFF, 0x014Fu);
    EXPECT_EQ(call(0x4F03).ebx & 0xFFFF, 3u);
}

TEST_F(Bios, DisplayStartRoundTrip) {
    call(0x4F02, 0x4101);
    call(0x4F07, 0x00, 17, 33);
    RealModeCallRegs r = call(0x4F07, 0x01);
    EXPECT_EQ(r.ecx & 0xFFFF, 17u);
    EXPECT_EQ(r.edx & 0xFFFF, 33u);
}

TEST_F(Bios, BiosModeFunctionsKeepTheDataAreaTrue) {
    struct Case {
        uint8_t mode;
        uint8_t columns;
    };
    for (Case c : {Case{0, 40}, Case{1, 40}, Case{2, 80}, Case{3, 80}, Case{7, 80}, Case{0x13, 80}}) {
        call(c.mode);
        EXPECT_EQ(pc.memory().bdaByte(0x49), c.mode);
        RealModeCallRegs r = call(0x0F00);
        EXPECT_EQ(r.eax & 0xFF, c.mode);
        EXPECT_EQ((r.eax >> 8) & 0xFF, c.columns);
    }
    call(0x0012);  // a mode this BIOS lacks changes nothing
    EXPECT_EQ(pc.memory().bdaByte(0x49), 0x13);
    call(0x4F02, 0x4101);
    EXPECT_EQ(pc.memory().bdaByte(0x49), 0x13);  // a graphics mode, never text
}

TEST(BiosWithoutVbe, LeavesVbeCallsUnanswered) {
    emulated::MachineConfig config = quietConfig();
    config.vbeVersion = 0;
    EmulatedPc pc(config);
    RealModeCallRegs r{};
    r.eax = 0x4F03;
    pc.videoInterrupt(r);
    EXPECT_EQ(r.eax, 0x4F03u);
}

}  // namespace
}  // namespace quorvan
