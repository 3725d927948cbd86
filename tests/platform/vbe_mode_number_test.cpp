// 4F01h and 4F02h read a mode number the same way at every VBE version: a
// mode that 4F01h describes is one that 4F02h sets (or finds too big for
// video memory), and a number 4F02h refuses has no block either.
#include <gtest/gtest.h>

#include <cstdio>

#include "support/firmware_client.h"

namespace quorvan {
namespace {

using testing::FirmwareClient;

constexpr uint16_t kOk = 0x004F, kFailed = 0x014F, kNotInHardware = 0x024F;

// The bits above the nine of a VBE 2.0 mode number, alone and together:
// reserved bits, user timings, the linear frame buffer, keep memory.
constexpr uint16_t kHighBits[] = {0x0000, 0x0200, 0x0800, 0x1000, 0x2000, 0x4000,
                                  0x8000, 0xC000, 0x4800, 0x7E00, 0xFE00};
constexpr uint16_t kVersions[] = {0x0102, 0x0200, 0x0300};

TEST(VbeModeNumber, ModeInformationAndModeSetAgreeOnEveryNumberAtEveryVersion) {
    for (uint16_t version : kVersions) {
        // 1 MB: some modes are known but do not fit, and mode sets clear little.
        FirmwareClient client(testing::vbeConfig(version, 1));
        int described = 0;
        for (uint16_t high : kHighBits) {
            for (uint32_t low = 0x100; low < 0x200; ++low) {
                const auto number = static_cast<uint16_t>(high | low);
                char name[48];
                std::snprintf(name, sizeof name, "VBE %x.%x mode %04Xh", version >> 8, version & 0xFF, number);
                SCOPED_TRACE(name);
                uint16_t info = FirmwareClient::ax(client.call(0x4F01, 0, number));
                uint16_t set = FirmwareClient::ax(client.call(0x4F02, number | 0x8000));
                ASSERT_TRUE(info == kOk || info == kFailed);
                ASSERT_TRUE(set == kOk || set == kFailed || set == kNotInHardware);
                EXPECT_EQ(info == kOk, set != kFailed) << std::hex << "4F01h " << info << ", 4F02h " << set;
                described += info == kOk;
            }
        }
        EXPECT_GT(described, 0);
    }
}

// The choice below VBE 2.0: bit 14 belongs to the mode number (BX D0-D14),
// so 4101h names no mode; 2.0 and later read it as the linear frame buffer.
TEST(VbeModeNumber, BitFourteenBelowVersionTwoNamesNoMode) {
    struct Case {
        uint16_t version;
        uint16_t expected;
    };
    for (const Case& c : {Case{0x0102, kFailed}, Case{0x0200, kOk}, Case{0x0300, kOk}}) {
        FirmwareClient client(testing::vbeConfig(c.version));
        EXPECT_EQ(FirmwareClient::ax(client.call(0x4F01, 0, 0x4101)), c.expected) << std::hex << c.version;
        EXPECT_EQ(FirmwareClient::ax(client.call(0x4F02, 0x4101)), c.expected) << std::hex << c.version;
        EXPECT_EQ(FirmwareClient::ax(client.call(0x4F01, 0, 0x0101)), kOk);
        EXPECT_EQ(FirmwareClient::ax(client.call(0x4F02, 0x0101)), kOk);
    }
}

}  // namespace
}  // namespace quorvan
