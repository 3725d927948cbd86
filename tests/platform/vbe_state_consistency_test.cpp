// Every state the video BIOS lets a program reach is one it can save and
// restore with 4F04h, and one 4F07h itself would accept. Two sequences the
// firmware fuzzer found where it was not so: a scan-line length that carried
// the display start's page past video memory, and the window position of an
// earlier banked mode kept in a linear mode.
#include <gtest/gtest.h>

#include "support/firmware_client.h"

namespace quorvan {
namespace {

using testing::FirmwareClient;

constexpr uint16_t kOk = 0x004F;

uint16_t ax(const RealModeCallRegs& r) { return FirmwareClient::ax(r); }

// Saves all four states at the client's block and restores them at once.
void expectRoundTrip(FirmwareClient& client) {
    ASSERT_EQ(ax(client.call(0x4F04, 0, 0x0F, 0x01)), kOk);
    const emulated::DisplayState before = client.pc.bios().display();
    EXPECT_EQ(ax(client.call(0x4F04, 0, 0x0F, 0x02)), kOk) << "4F04h refuses the state it saved";
    const emulated::DisplayState& after = client.pc.bios().display();
    EXPECT_EQ(after.bytesPerLine, before.bytesPerLine);
    EXPECT_EQ(after.startX, before.startX);
    EXPECT_EQ(after.startY, before.startY);
}

TEST(VbeStateConsistency, LongerLinesKeepTheDisplayStartsPageInVideoMemory) {
    FirmwareClient client(testing::vbeConfig(0x0200, 2));
    ASSERT_EQ(ax(client.call(0x4F02, 0x0103)), kOk);  // 800 x 600, banked
    // The last start whose page fits at 800 bytes a line.
    const uint32_t lastLine = (2u << 20) / 800 - 600;
    ASSERT_EQ(ax(client.call(0x4F07, 0x00, 0, lastLine)), kOk);
    // Lines of 1736 bytes: 600 of them fit, but not from that start.
    ASSERT_EQ(ax(client.call(0x4F06, 0x00, 1736)), kOk);
    const emulated::DisplayState& d = client.pc.bios().display();
    EXPECT_EQ(d.bytesPerLine, 1736u);
    const uint64_t end = (uint64_t{d.startY} * d.bytesPerLine + d.startX) + uint64_t{d.height - 1u} * d.bytesPerLine + d.width;
    EXPECT_LE(end, client.pc.memory().video.size()) << "the shown page reaches past video memory";
    // What 4F07h reports it accepts again.
    const RealModeCallRegs start = client.call(0x4F07, 0x01);
    EXPECT_EQ(ax(client.call(0x4F07, 0x00, start.ecx & 0xFFFF, start.edx & 0xFFFF)), kOk);
    expectRoundTrip(client);
}

TEST(VbeStateConsistency, ALinearModeHasNoWindowPositionToSave) {
    FirmwareClient client(testing::vbeConfig(0x0200, 1));
    ASSERT_EQ(ax(client.call(0x4F02, 0x0101)), kOk);  // banked
    ASSERT_EQ(ax(client.call(0x4F05, 0x0000, 0, 6)), kOk);
    ASSERT_EQ(ax(client.call(0x4F02, 0x4101)), kOk);  // the same mode, linear
    expectRoundTrip(client);
}

}  // namespace
}  // namespace quorvan
