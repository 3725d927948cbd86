// Firmware queries, mode setting and the recorded screen geometry.
#include <array>
#include <cstring>
#include <memory>
#include <unordered_map>

#include "base/little_endian.h"
#include "frame/fatal_error.h"
#include "frame/hints.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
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

// Makes the transfer block: one 256-byte conventional-memory block, taken
// on the first query and used by every query after it, so that the client's
// conventional memory never runs out through queries. Returns false when
// there is no block at all; the next query asks the host again.
bool obtainTransferBlock() {
    LibraryState& s = state();
    Platform& pc = platform();
    if (s.transferBuffer && s.transferBuffer != g_emptyTransferBlock) return true;
    DosBlock block = pc.dpmiAllocateDosMemory(kTransferParagraphs);
    if (block.ok) {
        std::span<uint8_t> memory = pc.resolveSelector(block.selector);
        if (memory.size() >= kTransferSize) {
            s.transferBuffer = memory.data();
            s.transferSegment = block.segment;
            return true;
        }
    }
    s.transferBuffer = g_emptyTransferBlock;
    s.transferSegment = 0;
    return false;
}

// Each query starts from an empty block, as a fresh one would be: a query
// the firmware does not answer reads zeros, never an earlier answer.
void clearTransferBlock() { std::memset(state().transferBuffer, 0, kTransferSize); }

// The ModeInfoBlock that GETMODEINFO hands out: one per mode number, made on
// the first query of that number and refreshed by every query of it. It
// never describes another mode and stays valid for the life of the process
// (never freed, so also across restarts of the library).
uint8_t* modeInfoBlockOf(uint16_t mode) {
    using Block = std::array<uint8_t, kTransferSize>;
    static auto* blocks = new std::unordered_map<uint16_t, std::unique_ptr<Block>>();
    std::unique_ptr<Block>& block = (*blocks)[mode];
    if (!block) block = std::make_unique<Block>();
    return block->data();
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
    QUORVAN_ENTRY_OR(0);
    LibraryState& s = state();
    Platform& pc = platform();
    pc.disableInterrupts();
    bool haveBlock = obtainTransferBlock();
    pc.enableInterrupts();
    if (haveBlock) clearTransferBlock();
    prepareQuery(0x4F00);
    bool called = false;
    if (haveBlock) {
        pc.disableInterrupts();
        called = pc.dpmiSimulateRealModeInterrupt(0x10, 0, 0, s.realModeRegs);
        pc.enableInterrupts();
    }
    if (!called || (s.realModeRegs.eax & 0xFF) != 0x4F) {
        runtime::write("\aQUORVAN error: VESA BIOS Extention (VBE) not supported!\r\n");
        runtime::endProgram(kFatalExitCode);
    }
    return loadLe16(s.transferBuffer + 4);
}

void SETVESAMODE(uint16_t mode) {
    QUORVAN_ENTRY();
    RealModeCallRegs regs{};
    regs.eax = 0x4F02;
    regs.ebx = mode;
    platform().videoInterrupt(regs);
    const uint16_t result = static_cast<uint16_t>(regs.eax);
    if (result == 0x004F) {
        hints::noteModeSet(mode);
    } else {
        hints::give(hints::Hint::kModeRefused,
                    "SETVESAMODE(%04Xh): the firmware refuses this mode (AX = %04Xh); the screen stays as it was.",
                    mode, result);
    }
}

void SETMODE(uint8_t mode) {
    QUORVAN_ENTRY();
    RealModeCallRegs regs{};
    regs.eax = mode;  // AH = 00h, set video mode
    platform().videoInterrupt(regs);
    hints::noteModeSet(mode);
}

uint16_t GETMODE(void) {
    QUORVAN_ENTRY_OR(0);
    Platform& pc = platform();
    RealModeCallRegs regs{};
    regs.eax = 0x4F03;
    pc.videoInterrupt(regs);
    if (((regs.eax >> 8) & 0xFF) == 0x00) return static_cast<uint16_t>(regs.ebx);
    return pc.readBiosDataArea(kBiosModeOffset);
}

QV_MODE_INFO* GETMODEINFO(uint16_t mode) {
    QUORVAN_ENTRY_OR(nullptr);
    LibraryState& s = state();
    Platform& pc = platform();
    pc.disableInterrupts();
    bool haveBlock = obtainTransferBlock();
    if (haveBlock) clearTransferBlock();
    prepareQuery(0x4F01);
    s.realModeRegs.ecx = mode;
    if (haveBlock) pc.dpmiSimulateRealModeInterrupt(0x10, 0, 0, s.realModeRegs);
    pc.enableInterrupts();
    s.physBase = loadLe32(s.transferBuffer + 40);
    s.bytesPerLine = loadLe16(s.transferBuffer + 16);
    if (s.bytesPerLine == 0) {
        hints::give(hints::Hint::kNoLineLength,
                    "GETMODEINFO(%04Xh) reports 0 bytes per line (the firmware describes VBE modes only), so "
                    "drawing puts every line on the first one.",
                    mode);
    }
    const uint16_t set = hints::modeSet();
    constexpr uint16_t kModeNumber = 0x3FFF;  // without the linear-buffer and keep-memory bits
    if (set != 0xFFFF && (set & kModeNumber) != (mode & kModeNumber)) {
        hints::give(hints::Hint::kModeInfoOfOtherMode,
                    "GETMODEINFO(%04Xh) describes a mode that is not set (SETVESAMODE or SETMODE last set "
                    "%04Xh); drawing now uses that mode's line length and frame buffer.",
                    mode, set);
    }
    uint8_t* info = modeInfoBlockOf(mode);
    std::memcpy(info, s.transferBuffer, kTransferSize);
    return reinterpret_cast<QV_MODE_INFO*>(info);
}

void SETPARAMS(int16_t width, int16_t height) {
    QUORVAN_ENTRY();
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
