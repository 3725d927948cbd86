// VBE 4F04h: save and restore the adapter's state.
//
// CX selects the states (bits 4-15 are ignored):
//   bit 0  controller hardware: the registers and index of the CRT
//          controller, sequencer and graphics controller, the attribute
//          controller's registers, index and flip-flop, the miscellaneous
//          output register, and the mode they show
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
// 2, 0), then one section per saved state in bit order: hardware 80 bytes,
// BIOS data 64, DAC 784, SuperVGA 64. A restore checks the whole buffer
// first and fails with 014Fh, changing nothing, when it was not written by
// this BIOS, lacks a requested state or holds values the adapter cannot show.
// Restoring the hardware state of another mode shows that mode as it was,
// without clearing memory or loading colours; without the SuperVGA state the
// mode starts with its own scan-line length, start 0 and window 0.
#include <cstring>

#include "platform/emulated/state_fields.h"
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
// 80 bytes of hardware state keep every combination of states in as many
// 64-byte blocks as 64 did.
constexpr uint32_t kSectionSize[4] = {80, 64, 784, 64};
constexpr uint8_t kLayout = 2;

// Each section's fields: where in the section, where in the machine.

// Hardware: the VGA's registers and the mode they show.
struct HardwareSection {
    VgaCrtc::State crtc;
    VgaAttributeController::State attribute;
    uint8_t kind;  // kindCode()
    uint8_t biosMode;
    uint16_t vbeMode;
    VgaSequencer::State sequencer;
    VgaGraphicsController::State graphics;
    uint8_t misc;
};
constexpr StateField<HardwareSection> kHardwareFields[] = {
    field<&HardwareSection::crtc, &VgaCrtc::State::index>(0),
    field<&HardwareSection::crtc, &VgaCrtc::State::regs>(1),
    field<&HardwareSection::attribute, &VgaAttributeController::State::index>(26),
    field<&HardwareSection::attribute, &VgaAttributeController::State::expectingData>(27),
    field<&HardwareSection::attribute, &VgaAttributeController::State::regs>(28),
    field<&HardwareSection::kind>(49),
    field<&HardwareSection::biosMode>(50),
    field<&HardwareSection::vbeMode>(51),
    field<&HardwareSection::sequencer, &VgaSequencer::State::index>(53),
    field<&HardwareSection::sequencer, &VgaSequencer::State::regs>(54),
    field<&HardwareSection::graphics, &VgaGraphicsController::State::index>(59),
    field<&HardwareSection::graphics, &VgaGraphicsController::State::regs>(60),
    field<&HardwareSection::misc>(69),
};

// BIOS data: the video fields of the BIOS data area. The buffer may lie over
// the area itself, so the fields go through a copy: a save stores them as
// they were at the call and a restore sets them as the buffer held them.
struct BiosDataArea {
    uint8_t* bytes;
};
template <uint16_t From, uint16_t To>
constexpr StateField<BiosDataArea> biosData(uint16_t offset) {
    return {offset, To - From + 1, FieldCoding::Bytes, 0xFF, [](BiosDataArea& b) -> void* { return b.bytes + From; }};
}
constexpr StateField<BiosDataArea> kBiosDataFields[] = {
    biosData<kBdaVideoMode, kBdaCgaPalette>(0),
    biosData<kBdaRows, kBdaDisplayCombination>(kBdaCgaPalette - kBdaVideoMode + 1),
};

// DAC: the state machines, the width (6 or 8) and the entries.
constexpr StateField<VgaDac::State> kDacFields[] = {
    field<&VgaDac::State::width>(0),
    field<&VgaDac::State::pixelMask>(1),
    field<&VgaDac::State::writeIndex>(2),
    field<&VgaDac::State::readIndex>(3),
    field<&VgaDac::State::writeComponent>(4, 2),
    field<&VgaDac::State::readComponent>(5, 2),
    field<&VgaDac::State::latch>(6),
    field<&VgaDac::State::readMode>(9, 1),
    field<&VgaDac::State::entries>(16),
};

// SuperVGA: the VBE mode's scan-line length, display start and window.
struct SuperVgaSection {
    uint16_t mode;  // 0: saved in a BIOS mode
    uint32_t bytesPerLine, startX, startY;
    uint16_t bank;
};
constexpr StateField<SuperVgaSection> kSuperVgaFields[] = {
    field<&SuperVgaSection::mode>(0),
    field<&SuperVgaSection::bytesPerLine>(2),
    field<&SuperVgaSection::startX>(6),
    field<&SuperVgaSection::startY>(10),
    field<&SuperVgaSection::bank>(14),
};

static_assert(fieldsFit(kHardwareFields, kSectionSize[0]) && fieldsFit(kBiosDataFields, kSectionSize[1]) &&
              fieldsFit(kDacFields, kSectionSize[2]) && fieldsFit(kSuperVgaFields, kSectionSize[3]));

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
    uint8_t* buffer = realModeAddress(regs.es, bx(regs), uint32_t{blocksFor(states)} * 64);
    if ((sub != 0x01 && sub != 0x02) || !buffer) {
        setAx(regs, kFailed);
        return;
    }
    if (sub == 0x01) {
        saveState(states, buffer);
        setAx(regs, kOk);
        return;
    }
    // The sections saved must lie inside the buffer too.
    auto room = [&](uint16_t saved) { return realModeAddress(regs.es, bx(regs), bufferSize(saved)) != nullptr; };
    setAx(regs, restoreState(states, buffer, room) ? kOk : kFailed);
}

void VideoBios::saveState(uint16_t states, uint8_t* buffer) {
    uint8_t biosData[256];
    std::memcpy(biosData, memory_.bda(), sizeof biosData);
    std::memset(buffer, 0, bufferSize(states));
    std::memcpy(buffer, "QVST", 4);
    storeLe16(buffer + 4, states);
    buffer[6] = kLayout;
    Sections at = sectionsOf(states);
    if (states & kHardwareState) {
        HardwareSection hardware{crtc_.state(),           attribute_.state(),     kindCode(display_.kind),
                                 display_.biosMode,       display_.vbeMode,       vga_.sequencer.state(),
                                 vga_.graphics.state(),   vga_.misc.value()};
        saveFields(kHardwareFields, hardware, buffer + at.offset[0]);
    }
    if (states & kBiosDataState) {
        BiosDataArea bda{biosData};
        saveFields(kBiosDataFields, bda, buffer + at.offset[1]);
    }
    if (states & kDacState) {
        VgaDac::State dac = dac_.state();
        saveFields(kDacFields, dac, buffer + at.offset[2]);
    }
    if (states & kSuperVgaState) {
        // Only a banked mode has a window position; a linear one keeps none
        // from the banked mode before it.
        SuperVgaSection svga{static_cast<uint16_t>(display_.kind == DisplayKind::Vbe ? display_.vbeMode : 0),
                             display_.bytesPerLine, display_.startX, display_.startY,
                             static_cast<uint16_t>(window_.enabled() ? window_.bank() : 0)};
        saveFields(kSuperVgaFields, svga, buffer + at.offset[3]);
    }
}

// Checks everything, then changes everything.
bool VideoBios::restoreState(uint16_t states, const uint8_t* buffer, const std::function<bool(uint16_t)>& room) {
    if (std::memcmp(buffer, "QVST", 4) != 0 || buffer[6] != kLayout) return false;
    uint16_t saved = loadLe16(buffer + 4);
    if ((saved & ~kAllStates) || (states & ~saved) || !room(saved)) return false;
    Sections at = sectionsOf(saved);

    DisplayState target = display_;
    HardwareSection hardware{};
    const bool withHardware = (states & kHardwareState) != 0;
    if (withHardware) {
        loadFields(kHardwareFields, buffer + at.offset[0], hardware);
        DisplayState shown;
        // The planar VBE mode is shown as the BIOS's planar modes are.
        if (hardware.kind == kindCode(DisplayKind::Vbe) || hardware.vbeMode != 0) {
            const VbeModeSpec* spec = findVbeMode(hardware.vbeMode & 0x1FF);
            bool linear = (hardware.vbeMode & kVbeLinearFrameBuffer) != 0;
            if (!spec || !modeFits(*spec) || (hardware.vbeMode & 0x3E00) || (linear && vbeVersion_ < kVersion20) ||
                (linear && spec->bitsPerPixel != 8)) {
                return false;
            }
            shown = displayFor(*spec, hardware.vbeMode);
            if (kindCode(shown.kind) != hardware.kind || shown.biosMode != hardware.biosMode) return false;
        } else {
            const BiosModeSpec* spec = findBiosMode(hardware.biosMode);
            if (!spec || kindCode(spec->kind) != hardware.kind) return false;
            shown = displayFor(*spec);
        }
        if (shown.kind != display_.kind || shown.biosMode != display_.biosMode || shown.vbeMode != display_.vbeMode) {
            target = shown;
        }
    }
    SuperVgaSection svga{};
    bool withSvga = (states & kSuperVgaState) != 0;
    if (withSvga) loadFields(kSuperVgaFields, buffer + at.offset[3], svga);
    // Saved in a BIOS mode, the SuperVGA state is empty: restoring it to a
    // BIOS mode does nothing.
    if (withSvga && svga.mode == 0 && target.kind != DisplayKind::Vbe) withSvga = false;
    if (withSvga) {
        if (target.kind != DisplayKind::Vbe || (svga.mode & 0x1FF) != (target.vbeMode & 0x1FF)) return false;
        bool lengthOk = svga.bytesPerLine >= target.width && svga.bytesPerLine <= maxBytesPerLine(target.height) &&
                        (svga.bytesPerLine % 8 == 0 || svga.bytesPerLine == target.width);
        if (!lengthOk || svga.startX > 0xFFFF || svga.startY > 0xFFFF) return false;
        uint64_t start = uint64_t{svga.startY} * svga.bytesPerLine + svga.startX;
        uint64_t end = start + uint64_t{target.height - 1u} * svga.bytesPerLine + target.width;
        bool linear = (target.vbeMode & kVbeLinearFrameBuffer) != 0;
        if (end > memory_.video.size() || svga.bank >= window_.bankCount() || (linear && svga.bank != 0)) return false;
        target.bytesPerLine = svga.bytesPerLine;
        target.startX = svga.startX;
        target.startY = svga.startY;
    }
    uint8_t biosData[kSectionSize[1]];
    if (states & kBiosDataState) std::memcpy(biosData, buffer + at.offset[1], sizeof biosData);
    VgaDac::State dac{};
    const bool withDac = (states & kDacState) != 0;
    if (withDac && (!loadFields(kDacFields, buffer + at.offset[2], dac) || (dac.width != 6 && dac.width != 8))) {
        return false;
    }

    if (withHardware) {
        crtc_.restore(hardware.crtc);
        attribute_.restore(hardware.attribute);
        vga_.sequencer.restore(hardware.sequencer);
        vga_.graphics.restore(hardware.graphics);
        vga_.misc.write_p3c2(hardware.misc);
    }
    // The CPU's window follows the memory mode and memory map restored.
    showDisplay(target);
    if (withHardware && onRegistersRestored_) onRegistersRestored_();
    if (withSvga && window_.enabled()) window_.select(svga.bank);
    if (withDac) dac_.restore(dac);
    if (states & kBiosDataState) {
        BiosDataArea bda{memory_.bda()};
        loadFields(kBiosDataFields, biosData, bda);
    }
    return true;
}

}  // namespace quorvan::emulated
