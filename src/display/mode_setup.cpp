// Firmware queries, mode setting and the recorded screen geometry.
#include "base/little_endian.h"
#include "frame/library_state.h"
#include "frame/runtime.h"
#include "platform/platform.h"
#include "quorvan.h"

namespace quorvan {

namespace {

constexpr uint16_t kTransferParagraphs = 0x0010;  // 256 bytes
constexpr uint32_t kTransferSize = 256;
constexpr uint16_t kBiosModeOffset = 0x49;

// Stands in for a transfer block when the host has never supplied one; the
// firmware is then not called and the query sees zeros.
uint8_t g_emptyTransferBlock[kTransferSize];

// Makes a new 256-byte conventional-memory block the transfer block. Blocks
// are never released, so earlier results stay valid. When the host has no
// memory left, the latest block is used again. Returns false when there is no
// block at all.
bool obtainTransferBlock() {
    LibraryState& s = state();
    Platform& pc = platform();
    DosBlock block = pc.dpmiAllocateDosMemory(kTransferParagraphs);
    if (block.ok) {
        std::span<uint8_t> memory = pc.resolveSelector(block.selector);
        if (memory.size() >= kTransferSize) {
            s.transferBuffer = memory.data();
            s.transferSegment = block.segment;
            return true;
        }
    }
    if (s.transferBuffer && s.transferBuffer != g_emptyTransferBlock) return true;
    s.transferBuffer = g_emptyTransferBlock;
    s.transferSegment = 0;
    return false;
}

void prepareQuery(uint32_t function) {
    LibraryState& s = state();
    s.realModeRegs.eax = function;
    s.realModeRegs.es = s.transferSegment;
    s.realModeRegs.edi = 0;
}

}  // namespace

}  // namespace quorvan

using namespace quorvan;

extern "C" {

uint16_t GETVBEVER(void) {
    LibraryState& s = state();
    Platform& pc = platform();
    pc.disableInterrupts();
    bool haveBlock = obtainTransferBlock();
    pc.enableInterrupts();
    prepareQuery(0x4F00);
    bool called = false;
    if (haveBlock) {
        pc.disableInterrupts();
        called = pc.dpmiSimulateRealModeInterrupt(0x10, 0, 0, s.realModeRegs);
        pc.enableInterrupts();
    }
    if (!called || (s.realModeRegs.eax & 0xFF) != 0x4F) {
        runtime::write("\aQUORVAN error: VESA BIOS Extention (VBE) not supported!\r\n");
        runtime::endProgram(0);
    }
    return loadLe16(s.transferBuffer + 4);
}

void SETVESAMODE(uint16_t mode) {
    RealModeCallRegs regs{};
    regs.eax = 0x4F02;
    regs.ebx = mode;
    platform().videoInterrupt(regs);
}

void SETMODE(uint8_t mode) {
    RealModeCallRegs regs{};
    regs.eax = mode;  // AH = 00h, set video mode
    platform().videoInterrupt(regs);
}

uint16_t GETMODE(void) {
    Platform& pc = platform();
    RealModeCallRegs regs{};
    regs.eax = 0x4F03;
    pc.videoInterrupt(regs);
    if (((regs.eax >> 8) & 0xFF) == 0x00) return static_cast<uint16_t>(regs.ebx);
    return pc.readBiosDataArea(kBiosModeOffset);
}

QV_MODE_INFO* GETMODEINFO(uint16_t mode) {
    LibraryState& s = state();
    Platform& pc = platform();
    pc.disableInterrupts();
    bool haveBlock = obtainTransferBlock();
    prepareQuery(0x4F01);
    s.realModeRegs.ecx = mode;
    if (haveBlock) pc.dpmiSimulateRealModeInterrupt(0x10, 0, 0, s.realModeRegs);
    pc.enableInterrupts();
    s.physBase = loadLe32(s.transferBuffer + 40);
    s.bytesPerLine = loadLe16(s.transferBuffer + 16);
    return reinterpret_cast<QV_MODE_INFO*>(s.transferBuffer);
}

void SETPARAMS(int16_t width, int16_t height) {
    LibraryState& s = state();
    s.logicalWidth = width;
    s.logicalHeight = height;
    s.screenWidth = width;
    s.screenHeight = height;
    s.clipX1 = 0;
    s.clipY1 = 0;
    s.clipX2 = s.logicalWidth;
    s.clipY2 = s.logicalHeight;
}

}  // extern "C"
