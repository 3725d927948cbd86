// VBE 4F04h: save and restore the adapter's state.
//
// CX selects the states (bits 4-15 are ignored):
//   bit 0  controller hardware: CRT controller registers and index, attribute
//          controller registers, index and flip-flop, and the mode they show
//   bit 1  video BIOS data: the video fields of the BIOS data area, 49h-66h
//          and 84h-8Ah
//   bit 2  DAC: all 256 entries, the pixel mask, the read and write state
//          machines and the width (6 or 8 bits)
//   bit 3  SuperVGA extensions: scan-line length, display start and window
//          position of the VBE mode
// DL 00h returns in BX the buffer size in 64-byte blocks, 01h saves into the
// buffer at ES:BX, 02h restores from it.
//
// The buffer: an 8-byte header ("QVST", the states saved as a word, layout
// 1, 0), then one section per saved state in bit order: hardware 64 bytes,
// BIOS data 64, DAC 784, SuperVGA 64. A restore checks the whole buffer
// first and fails with 014Fh, changing nothing, when it was not written by
// this BIOS, lacks a requested state or holds values the adapter cannot show.
// Restoring the hardware state of another mode shows that mode as it was,
// without clearing memory or loading colours; without the SuperVGA state the
// mode starts with its own scan-line length, start 0 and window 0.
#include <cstring>

#include "platform/emulated/vbe_registers.h"
#include "platform/emulated/video_bios.h"

namespace quorvan::emulated {

using namespace vbe;

namespace {

constexpr uint16_t kHardwareState = 0x01;
constexpr uint16_t kBiosDataState = 0x02;
constexpr uint16_t kDacState = 0x04;
constexpr uint16_t kSuperVgaState = 0x08;
constexpr uint16_t kAllStates = 0x0F;

constexpr uint32_t kHeaderSize = 8;
constexpr uint32_t kSectionSize[4] = {64, 64, 784, 64};
constexpr uint8_t kLayout = 1;

// Hardware section.
constexpr uint32_t kCrtcIndex = 0, kCrtcRegisters = 1;
constexpr uint32_t kAttributeIndex = 26, kAttributeFlipFlop = 27, kAttributeRegisters = 28;
constexpr uint32_t kDisplayKind = 49, kBiosMode = 50, kVbeMode = 51;
static_assert(kCrtcRegisters + VgaCrtc::kRegisterCount <= kAttributeIndex);
static_assert(kAttributeRegisters + VgaAttributeController::kRegisterCount <= kDisplayKind);

// BIOS data section: the video fields of the BIOS data area.
constexpr uint16_t kBdaFirst = kBdaVideoMode, kBdaFirstCount = kBdaCgaPalette - kBdaVideoMode + 1;
constexpr uint16_t kBdaSecond = kBdaRows, kBdaSecondCount = kBdaDisplayCombination - kBdaRows + 1;
static_assert(kBdaFirstCount + kBdaSecondCount <= 64);

// DAC section.
constexpr uint32_t kDacWidth = 0, kDacMask = 1, kDacWriteIndex = 2, kDacReadIndex = 3, kDacWriteComponent = 4,
                   kDacReadComponent = 5, kDacLatch = 6, kDacReadMode = 9, kDacEntries = 16;
static_assert(kDacEntries + 768 <= 784);

// SuperVGA section.
constexpr uint32_t kSvgaMode = 0, kSvgaBytesPerLine = 2, kSvgaStartX = 6, kSvgaStartY = 10, kSvgaBank = 14;

uint32_t bufferSize(uint16_t states) {
    uint32_t size = kHeaderSize;
    for (int i = 0; i < 4; ++i) {
        if (states & (1u << i)) size += kSectionSize[i];
    }
    return size;
}

uint16_t blocksFor(uint16_t states) { return static_cast<uint16_t>((bufferSize(states) + 63) / 64); }

uint8_t kindCode(DisplayKind kind) {
    switch (kind) {
        case DisplayKind::Text: return 0;
        case DisplayKind::Graphics13h: return 1;
        case DisplayKind::Vbe: return 2;
        case DisplayKind::BiosGraphics: return 3;
    }
    return 0;
}

// Offsets of the sections of `saved` in the buffer.
struct Sections {
    uint32_t offset[4] = {};
};
Sections sectionsOf(uint16_t saved) {
    Sections s;
    uint32_t at = kHeaderSize;
    for (int i = 0; i < 4; ++i) {
        if (saved & (1u << i)) {
            s.offset[i] = at;
            at += kSectionSize[i];
        }
    }
    return s;
}

}  // namespace

void VideoBios::saveRestoreState(RealModeCallRegs& regs) {
    uint16_t states = cx(regs) & kAllStates;
    uint8_t sub = dl(regs);
    if (sub == 0x00) {
        setAx(regs, kOk);
        setBx(regs, blocksFor(states));
        return;
    }
    if (sub != 0x01 && sub != 0x02) {
        setAx(regs, kFailed);
        return;
    }
    uint8_t* buffer = realModeAddress(regs.es, bx(regs), uint32_t{blocksFor(states)} * 64);
    if (!buffer) {
        setAx(regs, kFailed);
        return;
    }

    if (sub == 0x01) {
        std::memset(buffer, 0, bufferSize(states));
        std::memcpy(buffer, "QVST", 4);
        storeLe16(buffer + 4, states);
        buffer[6] = kLayout;
        Sections at = sectionsOf(states);
        if (states & kHardwareState) {
            uint8_t* s = buffer + at.offset[0];
            VgaCrtc::State crtc = crtc_.state();
            s[kCrtcIndex] = crtc.index;
            std::memcpy(s + kCrtcRegisters, crtc.regs.data(), crtc.regs.size());
            VgaAttributeController::State attribute = attribute_.state();
            s[kAttributeIndex] = attribute.index;
            s[kAttributeFlipFlop] = attribute.expectingData ? 1 : 0;
            std::memcpy(s + kAttributeRegisters, attribute.regs.data(), attribute.regs.size());
            s[kDisplayKind] = kindCode(display_.kind);
            s[kBiosMode] = display_.biosMode;
            storeLe16(s + kVbeMode, display_.vbeMode);
        }
        if (states & kBiosDataState) {
            uint8_t* s = buffer + at.offset[1];
            std::memcpy(s, memory_.bda() + kBdaFirst, kBdaFirstCount);
            std::memcpy(s + kBdaFirstCount, memory_.bda() + kBdaSecond, kBdaSecondCount);
        }
        if (states & kDacState) {
            uint8_t* s = buffer + at.offset[2];
            VgaDac::State dac = dac_.state();
            s[kDacWidth] = dac.width;
            s[kDacMask] = dac.pixelMask;
            s[kDacWriteIndex] = dac.writeIndex;
            s[kDacReadIndex] = dac.readIndex;
            s[kDacWriteComponent] = dac.writeComponent;
            s[kDacReadComponent] = dac.readComponent;
            std::memcpy(s + kDacLatch, dac.latch, 3);
            s[kDacReadMode] = dac.readMode ? 1 : 0;
            for (unsigned i = 0; i < 256; ++i) {
                s[kDacEntries + i * 3] = dac.entries[i].red;
                s[kDacEntries + i * 3 + 1] = dac.entries[i].green;
                s[kDacEntries + i * 3 + 2] = dac.entries[i].blue;
            }
        }
        if (states & kSuperVgaState) {
            uint8_t* s = buffer + at.offset[3];
            storeLe16(s + kSvgaMode, display_.kind == DisplayKind::Vbe ? display_.vbeMode : 0);
            storeLe32(s + kSvgaBytesPerLine, display_.bytesPerLine);
            storeLe32(s + kSvgaStartX, display_.startX);
            storeLe32(s + kSvgaStartY, display_.startY);
            // Only a banked mode has a window position; a linear one keeps
            // none from the banked mode before it.
            storeLe16(s + kSvgaBank, static_cast<uint16_t>(window_.enabled() ? window_.bank() : 0));
        }
        setAx(regs, kOk);
        return;
    }

    // Restore: check everything, then change everything.
    auto fail = [&] { setAx(regs, kFailed); };
    if (std::memcmp(buffer, "QVST", 4) != 0 || buffer[6] != kLayout) return fail();
    uint16_t saved = loadLe16(buffer + 4);
    if ((saved & ~kAllStates) || (states & ~saved)) return fail();
    // The saved sections must lie inside the buffer too.
    if (!realModeAddress(regs.es, bx(regs), bufferSize(saved))) return fail();
    Sections at = sectionsOf(saved);

    DisplayState target = display_;
    const uint8_t* hardware = states & kHardwareState ? buffer + at.offset[0] : nullptr;
    if (hardware) {
        DisplayState shown;
        uint8_t kind = hardware[kDisplayKind];
        uint16_t vbeMode = loadLe16(hardware + kVbeMode);
        if (kind == kindCode(DisplayKind::Vbe)) {
            const VbeModeSpec* spec = findVbeMode(vbeMode & 0x1FF);
            bool linear = (vbeMode & kVbeLinearFrameBuffer) != 0;
            if (!spec || !modeFits(*spec) || (vbeMode & 0x3E00) || (linear && vbeVersion_ < kVersion20)) return fail();
            shown = displayFor(*spec, vbeMode);
        } else {
            const BiosModeSpec* spec = findBiosMode(hardware[kBiosMode]);
            if (!spec || kindCode(spec->kind) != kind) return fail();
            shown = displayFor(*spec);
        }
        if (shown.kind != display_.kind || shown.biosMode != display_.biosMode || shown.vbeMode != display_.vbeMode) {
            target = shown;
        }
    }
    const uint8_t* svga = states & kSuperVgaState ? buffer + at.offset[3] : nullptr;
    uint32_t bank = 0;
    // Saved in a BIOS mode, the SuperVGA state is empty: restoring it to a
    // BIOS mode does nothing.
    if (svga && loadLe16(svga + kSvgaMode) == 0 && target.kind != DisplayKind::Vbe) svga = nullptr;
    if (svga) {
        uint16_t mode = loadLe16(svga + kSvgaMode);
        if (target.kind != DisplayKind::Vbe || (mode & 0x1FF) != (target.vbeMode & 0x1FF)) return fail();
        uint32_t bytesPerLine = loadLe32(svga + kSvgaBytesPerLine);
        uint32_t startX = loadLe32(svga + kSvgaStartX);
        uint32_t startY = loadLe32(svga + kSvgaStartY);
        bank = loadLe16(svga + kSvgaBank);
        bool lengthOk = bytesPerLine >= target.width && bytesPerLine <= maxBytesPerLine(target.height) &&
                        (bytesPerLine % 8 == 0 || bytesPerLine == target.width);
        if (!lengthOk || startX > 0xFFFF || startY > 0xFFFF) return fail();
        uint64_t start = uint64_t{startY} * bytesPerLine + startX;
        uint64_t end = start + uint64_t{target.height - 1u} * bytesPerLine + target.width;
        bool linear = (target.vbeMode & kVbeLinearFrameBuffer) != 0;
        if (end > memory_.video.size() || bank >= window_.bankCount() || (linear && bank != 0)) return fail();
        target.bytesPerLine = bytesPerLine;
        target.startX = startX;
        target.startY = startY;
    }
    const uint8_t* dac = states & kDacState ? buffer + at.offset[2] : nullptr;
    if (dac && ((dac[kDacWidth] != 6 && dac[kDacWidth] != 8) || dac[kDacWriteComponent] > 2 ||
                dac[kDacReadComponent] > 2 || dac[kDacReadMode] > 1)) {
        return fail();
    }

    if (hardware) {
        VgaCrtc::State crtc;
        crtc.index = hardware[kCrtcIndex];
        std::memcpy(crtc.regs.data(), hardware + kCrtcRegisters, crtc.regs.size());
        crtc_.restore(crtc);
        VgaAttributeController::State attribute;
        attribute.index = hardware[kAttributeIndex];
        attribute.expectingData = hardware[kAttributeFlipFlop] != 0;
        std::memcpy(attribute.regs.data(), hardware + kAttributeRegisters, attribute.regs.size());
        attribute_.restore(attribute);
    }
    showDisplay(target);
    if (svga && window_.enabled()) window_.select(bank);
    if (dac) {
        VgaDac::State state;
        state.width = dac[kDacWidth];
        state.pixelMask = dac[kDacMask];
        state.writeIndex = dac[kDacWriteIndex];
        state.readIndex = dac[kDacReadIndex];
        state.writeComponent = dac[kDacWriteComponent];
        state.readComponent = dac[kDacReadComponent];
        std::memcpy(state.latch, dac + kDacLatch, 3);
        state.readMode = dac[kDacReadMode] != 0;
        for (unsigned i = 0; i < 256; ++i) {
            state.entries[i] = {dac[kDacEntries + i * 3], dac[kDacEntries + i * 3 + 1], dac[kDacEntries + i * 3 + 2]};
        }
        dac_.restore(state);
    }
    if (states & kBiosDataState) {
        const uint8_t* s = buffer + at.offset[1];
        std::memcpy(memory_.bda() + kBdaFirst, s, kBdaFirstCount);
        std::memcpy(memory_.bda() + kBdaSecond, s + kBdaFirstCount, kBdaSecondCount);
    }
    setAx(regs, kOk);
}

}  // namespace quorvan::emulated
