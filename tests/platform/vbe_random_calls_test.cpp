// Random interrupt 10h calls against the emulated video BIOS: whatever the
// registers, it answers with a VBE status or leaves AX alone, touches no
// memory but its own (the sanitizers watch), and a picture can always be
// taken of what it shows. The seed is printed, so a failure can be replayed.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>

#include "platform/emulated/scanout.h"
#include "platform/emulated/video_bios.h"
#include "support/firmware_client.h"

namespace quorvan {
namespace {

using testing::FirmwareClient;

TEST(VbeRandomCalls, EveryAnswerIsAStatusAndEveryStateCanBeShown) {
    const uint32_t seed = std::random_device{}();
    SCOPED_TRACE(::testing::Message() << "seed " << seed);
    std::mt19937 random(seed);
    auto pick = [&](uint32_t n) { return static_cast<uint32_t>(random() % n); };
    // Mostly values near the interesting ones, sometimes anything.
    auto word = [&](std::initializer_list<uint32_t> near) {
        if (pick(4) == 0) return static_cast<uint32_t>(random());
        uint32_t base = *(near.begin() + pick(static_cast<uint32_t>(near.size())));
        return base + pick(3) - 1;
    };
    for (uint16_t version : {0x0102, 0x0200, 0x0300}) {
        FirmwareClient client(testing::vbeConfig(version, 1 + pick(4)));
        emulated::Snapshot snapshot;
        for (int i = 0; i < 4000; ++i) {
            testing::Registers in;
            // The firmware's functions, and the one past its last.
            const auto functions = emulated::VideoBios::vbeFunctions();
            const uint32_t at = pick(static_cast<uint32_t>(functions.size() + 1));
            uint32_t function = pick(8) == 0 ? word({0x0000, 0x0013, 0x0F00, 0x0093})
                                : at < functions.size() ? 0x4F00u + functions[at].number
                                                        : 0x4F01u + functions.back().number;
            in.eax = function;
            in.ebx = word({0x0000, 0x0001, 0x0002, 0x0080, 0x0100, 0x0101, 0x4101, 0x4150, 0x4155, 0x0800, 0xC105});
            in.ecx = word({0, 1, 16, 255, 256, 640, 1001, 0x000F, 0x0101, 0x0153, 65535});
            in.edx = word({0, 1, 2, 3, 10, 127, 255, 256, 480});
            in.edi = word({0, 16, 0xFFF0, 0xFF00});
            uint16_t es = pick(6) == 0 ? static_cast<uint16_t>(random()) : 0;
            RealModeCallRegs r = client.call(in, es);
            uint16_t ax = FirmwareClient::ax(r);
            if ((function >> 8) == 0x4F) {
                bool status = (ax & 0xFF) == 0x4F && (ax >> 8) <= 3;
                ASSERT_TRUE(status || ax == static_cast<uint16_t>(in.eax)) << std::hex << in.eax << " " << ax;
            }
            if (i % 64 == 0) {
                emulated::takeSnapshot(client.pc, snapshot);
                const emulated::DisplayState& d = client.pc.bios().display();
                ASSERT_EQ(snapshot.width, d.width);
                ASSERT_EQ(snapshot.indices.size(), size_t{d.width} * d.height);
            }
        }
    }
}

}  // namespace
}  // namespace quorvan
