// A real-mode client of the emulated video BIOS: a machine of its own, a
// block of conventional memory for the firmware's tables, and interrupt 10h
// calls made as DPMI 0300h makes them.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "platform/emulated/emulated_pc.h"
#include "platform/firmware_blocks.h"
#include "support/test_machine.h"

namespace quorvan::testing {

inline emulated::MachineConfig vbeConfig(uint16_t version, uint32_t videoMemoryMb = 8) {
    emulated::MachineConfig config = quietConfig();
    config.vbeVersion = version;
    config.videoMemoryMb = videoMemoryMb;
    return config;
}

struct Registers {
    uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, edi = 0;
};

class FirmwareClient {
public:
    explicit FirmwareClient(const emulated::MachineConfig& config = quietConfig())
        : pc(config), block(pc.dpmiAllocateDosMemory(kBlockParagraphs)) {}

    // Interrupt 10h with ES = the client's block (or `es`).
    RealModeCallRegs call(const Registers& in, uint16_t es = 0) {
        RealModeCallRegs r{};
        r.eax = in.eax;
        r.ebx = in.ebx;
        r.ecx = in.ecx;
        r.edx = in.edx;
        r.edi = in.edi;
        r.es = es ? es : block.segment;
        EXPECT_TRUE(pc.dpmiSimulateRealModeInterrupt(0x10, 0, 0, r));
        return r;
    }
    RealModeCallRegs call(uint32_t eax, uint32_t ebx = 0, uint32_t ecx = 0, uint32_t edx = 0) {
        return call(Registers{eax, ebx, ecx, edx, 0});
    }
    static uint16_t ax(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.eax); }

    // The block at ES:0: 4 KB.
    uint8_t* buffer() { return pc.memory().conventional.data() + (uint32_t{block.segment} << 4); }
    static constexpr uint32_t kBlockBytes = 4096;

    const uint8_t* realMode(uint32_t farPointer) {
        return pc.memory().conventional.data() + ((farPointer >> 16) << 4) + (farPointer & 0xFFFF);
    }

    // The block's fields lie at their natural alignment in this copy, so that
    // tests can take them by reference.
    struct alignas(8) AlignedModeInfo : ModeInfoBlock {};
    AlignedModeInfo modeInfo(uint16_t mode) {
        RealModeCallRegs r = call(0x4F01, 0, mode);
        EXPECT_EQ(ax(r), 0x004F) << std::hex << mode;
        AlignedModeInfo info;
        std::memcpy(&info, buffer(), sizeof info);
        return info;
    }

    emulated::EmulatedPc pc;
    DosBlock block;

private:
    static constexpr uint16_t kBlockParagraphs = kBlockBytes / 16;
};

}  // namespace quorvan::testing
