// Interrupt 10h dispatch, the BIOS modes (00h, 0Fh) and VBE 4F00h-4F03h.
#include "platform/emulated/video_bios.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/emulated/vbe_mode_number.h"
#include "platform/emulated/vbe_registers.h"

namespace quorvan::emulated {

using namespace vbe;

namespace {

constexpr uint16_t kRomSegment = kVideoRom >> 4;

// In a VBE mode the BIOS mode byte names the 256-colour graphics mode, so
// that nobody takes the screen for text.
constexpr uint8_t kBdaModeInVbe = 0x13;

}  // namespace

VideoBios::VideoBios(PhysicalMemory& memory, VgaDac& dac, VgaCrtc& crtc, VgaAttributeController& attribute,
                     VgaMemoryUnit& vga, uint16_t vbeVersion)
    : memory_(memory),
      dac_(dac),
      crtc_(crtc),
      attribute_(attribute),
      vga_(vga),
      vbeVersion_(vbeVersion),
      window_(memory.conventional.data() + kGraphicsWindow, memory.video) {
    writeRom();
    // What the BIOS sets up once at power-on: EGA switches of a colour
    // monitor, VGA active with 400-line text, display combination VGA colour.
    uint8_t* bda = memory_.bda();
    bda[kBdaSwitches] = 0x09;
    bda[kBdaModeSetOptions] = 0x51;
    bda[kBdaDisplayCombination] = 0x0B;
}

void VideoBios::writeRom() {
    uint8_t* rom = memory_.conventional.data() + kVideoRom;
    auto putString = [&](uint16_t offset, const char* text) { std::memcpy(rom + offset, text, std::strlen(text) + 1); };
    putString(kRomOemString, "QUORVAN emulated VBE adapter");
    putString(kRomVendorName, "QUORVAN");
    putString(kRomProductName, "Linear 256-colour adapter");
    putString(kRomProductRevision, "1.0");
    uint8_t* list = rom + kRomModeList;
    for (const VbeModeSpec& mode : kVbeModes) {
        storeLe16(list, mode.number);
        list += 2;
    }
    storeLe16(list, 0xFFFF);
    static const uint8_t kWindowFunction[] = {0xB8, 0x05, 0x4F, 0xCD, 0x10, 0xCB};
    std::memcpy(rom + kRomWindowFunction, kWindowFunction, sizeof kWindowFunction);
    writeRomFonts();
}

uint8_t* VideoBios::realModeAddress(uint16_t segment, uint16_t offset, uint32_t size) {
    uint32_t linear = (uint32_t{segment} << 4) + offset;
    if (uint64_t{linear} + size > kConventionalSize) return nullptr;
    return memory_.conventional.data() + linear;
}

void VideoBios::interrupt10(RealModeCallRegs& regs) {
    uint8_t function = static_cast<uint8_t>(ax(regs) >> 8);
    switch (function) {
        case 0x00:
            // AL bit 7: keep video memory.
            setBiosMode(al(regs) & 0x7F, (al(regs) & 0x80) == 0);
            break;
        case 0x0F: {
            // AL: the mode, bit 7 as the last mode set left it; AH: columns;
            // BH: the active page.
            uint8_t mode = static_cast<uint8_t>(memory_.bdaByte(kBdaVideoMode) |
                                                (memory_.bdaByte(kBdaVideoControl) & 0x80));
            setAx(regs, static_cast<uint16_t>((memory_.bdaByte(kBdaColumns) << 8) | mode));
            setBh(regs, memory_.bdaByte(kBdaActivePage));
            break;
        }
        case 0x01:
            cursorShape(regs);
            break;
        case 0x0B:
            cgaPalette(regs);
            break;
        case 0x11:
            characterGenerator(regs);
            break;
        case 0x10:
            paletteFunctions(regs);
            break;
        case 0x4F:
            if (vbeVersion_ != 0) vbeFunction(regs);  // without VBE the call returns AX unchanged
            break;
        default:
            break;
    }
}

struct VideoBios::Functions {
    template <void (VideoBios::*Handler)(RealModeCallRegs&)>
    static void call(VideoBios& bios, RealModeCallRegs& regs) {
        (bios.*Handler)(regs);
    }

    static constexpr VbeFunction kTable[] = {
        {0x00, kVersion12, &call<&VideoBios::controllerInfo>, "controller information"},
        {0x01, kVersion12, &call<&VideoBios::modeInfo>, "mode information"},
        {0x02, kVersion12, &call<&VideoBios::setVbeMode>, "set mode"},
        {0x03, kVersion12, &call<&VideoBios::currentVbeMode>, "current mode"},
        {0x04, kVersion12, &call<&VideoBios::saveRestoreState>, "save or restore state"},
        {0x05, kVersion12, &call<&VideoBios::windowControl>, "window control"},
        {0x06, kVersion12, &call<&VideoBios::scanLineLength>, "scan-line length"},
        {0x07, kVersion12, &call<&VideoBios::displayStart>, "display start"},
        {0x08, kVersion12, &call<&VideoBios::dacPaletteFormat>, "DAC palette format"},
        {0x09, kVersion20, &call<&VideoBios::paletteData>, "palette data"},
        {0x0A, kVersion20, &call<&VideoBios::protectedModeInterface>, "protected-mode interface"},
    };

    // Each function's place in the table, by AL; FFh: none.
    static constexpr std::array<uint8_t, 256> kIndex = [] {
        std::array<uint8_t, 256> index{};
        index.fill(0xFF);
        for (size_t i = 0; i < std::size(kTable); ++i) index[kTable[i].number] = static_cast<uint8_t>(i);
        return index;
    }();
};

std::span<const VbeFunction> VideoBios::vbeFunctions() { return Functions::kTable; }

void VideoBios::vbeFunction(RealModeCallRegs& regs) {
    uint8_t at = Functions::kIndex[al(regs)];
    if (at == 0xFF) return;  // not offered: AX comes back unchanged
    const VbeFunction& function = Functions::kTable[at];
    if (vbeVersion_ >= function.since) function.handler(*this, regs);
}

// 4F03h: the current mode in BX, the VBE mode with its bits 14 and 15 as set.
void VideoBios::currentVbeMode(RealModeCallRegs& regs) {
    setAx(regs, kOk);
    setBx(regs, display_.vbeMode ? display_.vbeMode : display_.biosMode);
}

// ---- mode sets --------------------------------------------------------------

void VideoBios::modeSetting(bool before) {
    if (!before) ++modeSerial_;
    if (onModeSet_) onModeSet_(before);
}

void VideoBios::beginModeSet() {
    modeSetting(true);
    // Pixels drawn through the window of a banked mode reach video memory
    // before the mode changes.
    window_.disable();
    flipPending_ = false;
}

void VideoBios::endModeSet() { modeSetting(false); }

// What every mode set does to the adapter: the DAC back to 6 bits with the
// default palette and an open pixel mask (the colours unless the BIOS data
// says not to load them), the CRT controller to the mode's registers (no
// split).
void VideoBios::resetAdapter(bool text) {
    dac_.setWidth(6);
    if (defaultPaletteLoading()) {
        dac_.loadDefaultPalette();
        dac_.write_p3c6(0xFF);
    }
    crtc_.loadMode(0x1F, text ? 0x4F : 0x41);
    attribute_.resetFlipFlop();
}

DisplayState VideoBios::displayFor(const BiosModeSpec& spec) {
    DisplayState d;
    d.kind = spec.kind;
    d.biosMode = spec.mode;
    d.width = spec.width;
    d.height = spec.height;
    d.textColumns = spec.columns;
    d.textRows = spec.rows;
    d.bytesPerLine = spec.kind == DisplayKind::Text ? spec.columns * 2u : spec.width;
    return d;
}

DisplayState VideoBios::displayFor(const VbeModeSpec& spec, uint16_t flags) {
    DisplayState d;
    const bool planar = spec.bitsPerPixel == 4;
    d.kind = planar ? DisplayKind::BiosGraphics : DisplayKind::Vbe;
    d.biosMode = planar ? kPlanarVbeBiosMode : kBdaModeInVbe;
    d.vbeMode = static_cast<uint16_t>(spec.number | (flags & (kVbeLinearFrameBuffer | kVbeKeepMemory)));
    d.width = spec.width;
    d.height = spec.height;
    d.textColumns = static_cast<uint16_t>(spec.width / 8);
    d.textRows = static_cast<uint16_t>(spec.height / spec.charHeight);
    d.bytesPerLine = planar ? spec.width / 8u : spec.width;
    return d;
}

// The video part of the BIOS data area as a VGA BIOS leaves it.
void VideoBios::writeBiosData(const BiosModeSpec& spec, bool cleared) {
    uint8_t* bda = memory_.bda();
    bda[kBdaVideoMode] = spec.mode;
    storeLe16(bda + kBdaColumns, spec.columns);
    storeLe16(bda + kBdaPageSize, spec.pageSize);
    storeLe16(bda + kBdaPageStart, 0);
    std::memset(bda + kBdaCursorPage0, 0, 16);
    if (spec.kind == DisplayKind::Text) storeLe16(bda + kBdaCursorType, 0x0607);
    bda[kBdaActivePage] = 0;
    storeLe16(bda + kBdaCrtcPort, spec.mode == 0x07 || spec.mode == 0x0F ? 0x3B4 : 0x3D4);
    if (spec.modeSelect) bda[kBdaModeSelect] = spec.modeSelect;
    if (spec.cgaPalette) bda[kBdaCgaPalette] = spec.cgaPalette;
    bda[kBdaRows] = static_cast<uint8_t>(spec.rows - 1);
    storeLe16(bda + kBdaCharHeight, spec.charHeight);
    bda[kBdaVideoControl] = static_cast<uint8_t>(0x60 | (cleared ? 0 : 0x80));
}

void VideoBios::writeVbeBiosData(const VbeModeSpec& spec, bool cleared) {
    uint8_t* bda = memory_.bda();
    const bool planar = spec.bitsPerPixel == 4;
    // A planar mode's page is one plane of it.
    uint32_t page = uint32_t{spec.width} * spec.height / (planar ? 8u : 1u);
    bda[kBdaVideoMode] = planar ? kPlanarVbeBiosMode : kBdaModeInVbe;
    storeLe16(bda + kBdaColumns, static_cast<uint16_t>(spec.width / 8));
    storeLe16(bda + kBdaPageSize, static_cast<uint16_t>(page <= 0xFFFF ? page : 0));  // 0: more than 64 KB
    storeLe16(bda + kBdaPageStart, 0);
    std::memset(bda + kBdaCursorPage0, 0, 16);
    bda[kBdaActivePage] = 0;
    storeLe16(bda + kBdaCrtcPort, 0x3D4);
    bda[kBdaRows] = static_cast<uint8_t>(spec.height / spec.charHeight - 1);
    storeLe16(bda + kBdaCharHeight, spec.charHeight);
    bda[kBdaVideoControl] = static_cast<uint8_t>(0x60 | (cleared ? 0 : 0x80));
}

bool VideoBios::setBiosMode(uint8_t mode, bool clearMemory) {
    const BiosModeSpec* spec = findBiosMode(mode);
    if (!spec) return false;
    beginModeSet();
    display_ = displayFor(*spec);
    writeBiosData(*spec, clearMemory);
    resetAdapter(spec->kind == DisplayKind::Text);
    programVgaMode(mode);
    if (spec->kind == DisplayKind::Text) {
        loadTextModeFont();
        placeCursor();
    }
    if (clearMemory) {
        uint8_t* memory = memory_.conventional.data() + spec->buffer;
        if (spec->kind == DisplayKind::Text) {
            for (uint32_t i = 0; i < 0x8000; i += 2) {
                memory[i] = ' ';
                memory[i + 1] = 0x07;
            }
        } else {
            // CGA modes: 32 KB at B8000h; the others: the 64 KB at A0000h.
            std::memset(memory, 0, spec->buffer == kColorTextBuffer ? 0x8000 : 0x10000);
            clearVgaMemory(*spec);
        }
    }
    endModeSet();
    return true;
}

// The planar mode lives in the VGA's own planes, which always hold it.
bool VideoBios::modeFits(const VbeModeSpec& mode) const {
    return mode.bitsPerPixel == 4 || uint64_t{mode.width} * mode.height <= memory_.video.size();
}

// 4F02h: set mode BX (bit 14 linear frame buffer, bit 15 keep memory; BIOS
// modes below 100h), read as vbe_mode_number.h says. Fails without change
// for an unknown mode (014Fh), user CRTC timings (014Fh, not offered), a
// mode that video memory cannot hold and a linear frame buffer for planar
// 102h (024Fh).
void VideoBios::setVbeMode(RealModeCallRegs& regs) {
    uint16_t requested = bx(regs);
    const ModeNumber request = decodeModeNumber(requested, vbeVersion_);
    uint16_t number = request.number;
    bool keepMemory = request.keepMemory;
    bool linear = request.linear;
    if (request.valid && number < 0x100) {
        bool known = number < 0x80 && setBiosMode(static_cast<uint8_t>(number), !keepMemory);
        setAx(regs, known ? kOk : kFailed);
        return;
    }
    const VbeModeSpec* mode = request.valid ? findVbeMode(number) : nullptr;
    if (!mode) {
        setAx(regs, kFailed);
        return;
    }
    if (!modeFits(*mode)) {
        setAx(regs, kNotInHardware);
        return;
    }
    if (mode->bitsPerPixel == 4) {
        // Known, but the planes have no linear frame buffer.
        setAx(regs, setPlanarVbeMode(*mode, requested) ? kOk : kNotInHardware);
        return;
    }
    beginModeSet();
    display_ = displayFor(*mode, requested);
    writeVbeBiosData(*mode, !keepMemory);
    // Like the firmware of common adapters, a mode set clears all of video
    // memory, so no earlier picture shows in a larger logical screen.
    resetAdapter(false);
    programVbeRegisters();
    if (!keepMemory) std::fill(memory_.video.begin(), memory_.video.end(), uint8_t{0});
    if (!linear) window_.enable(0);
    endModeSet();
    setAx(regs, kOk);
}

// 102h: the VGA's planes at A000h, 100 bytes a line, as mode 12h has them
// with 800 x 600 timing; no linear frame buffer (a request for one fails
// with 024Fh).
bool VideoBios::setPlanarVbeMode(const VbeModeSpec& mode, uint16_t requested) {
    if (requested & kVbeLinearFrameBuffer) return false;
    const bool keepMemory = (requested & kVbeKeepMemory) != 0;
    beginModeSet();
    display_ = displayFor(mode, requested);
    writeVbeBiosData(mode, !keepMemory);
    resetAdapter(false);
    programVgaMode(kPlanarVbeBiosMode);
    if (!keepMemory) {
        std::memset(memory_.conventional.data() + kGraphicsWindow, 0, 0x10000);
        vga_.memory.clear();
    }
    endModeSet();
    return true;
}

// Restores a display without a mode set's clearing and colours: the 4F04h
// restore of a saved mode.
void VideoBios::showDisplay(const DisplayState& display) {
    bool newMode = display.kind != display_.kind || display.biosMode != display_.biosMode ||
                   display.vbeMode != display_.vbeMode;
    if (newMode) beginModeSet();
    display_ = display;
    vga_.memory.setVbeActive(display_.kind == DisplayKind::Vbe);
    if (newMode) {
        if (display_.kind == DisplayKind::Vbe && !(display_.vbeMode & kVbeLinearFrameBuffer)) window_.enable(0);
        endModeSet();
    }
}

// ---- 4F00h and 4F01h ----------------------------------------------------------

// 4F00h: VbeInfoBlock at ES:DI; all 512 bytes from VBE 2.0 on when the caller
// put "VBE2" in the signature, else 256.
void VideoBios::controllerInfo(RealModeCallRegs& regs) {
    uint8_t* out = realModeAddress(regs.es, di(regs), 256);
    if (!out) {
        setAx(regs, kFailed);
        return;
    }
    bool vbe2Request = vbeVersion_ >= kVersion20 && std::memcmp(out, "VBE2", 4) == 0 &&
                       realModeAddress(regs.es, di(regs), 512);
    VbeInfoBlock info{};
    std::memcpy(info.vbeSignature, "VESA", 4);
    info.vbeVersion = vbeVersion_;
    info.oemStringPtr = farPointer(kRomSegment, kRomOemString);
    info.capabilities[0] = 0x01;  // bit 0: the DAC can be switched to 8 bits (4F08h)
    info.videoModePtr = farPointer(kRomSegment, kRomModeList);
    info.totalMemory = static_cast<uint16_t>(std::min<size_t>(memory_.video.size() >> 16, 0xFFFF));
    if (vbeVersion_ >= kVersion20) {
        info.oemSoftwareRev = 0x0100;
        info.oemVendorNamePtr = farPointer(kRomSegment, kRomVendorName);
        info.oemProductNamePtr = farPointer(kRomSegment, kRomProductName);
        info.oemProductRevPtr = farPointer(kRomSegment, kRomProductRevision);
    }
    std::memcpy(out, &info, vbe2Request ? 512 : 256);
    setAx(regs, kOk);
}

// The fields every VBE mode's block shares: window A, 64 KB at A000h
// through the ROM's window function (no window B), the line and picture
// sizes, 8-pixel-wide characters and one bank.
namespace {
void describeWindowAndSize(ModeInfoBlock& info, const VbeModeSpec& mode, uint32_t bytesPerLine) {
    info.winAAttributes = 0x07;  // exists, readable, writable
    info.winBAttributes = 0x00;
    info.winGranularity = BankWindow::kSize >> 10;
    info.winSize = BankWindow::kSize >> 10;
    info.winASegment = kGraphicsWindow >> 4;
    info.winBSegment = 0;
    info.winFuncPtr = farPointer(kRomSegment, kRomWindowFunction);
    info.bytesPerScanLine = static_cast<uint16_t>(bytesPerLine);
    info.xResolution = mode.width;
    info.yResolution = mode.height;
    info.xCharSize = 8;
    info.yCharSize = mode.charHeight;
    info.numberOfBanks = 1;
}
}  // namespace

ModeInfoBlock VideoBios::describe(const VbeModeSpec& mode) const {
    if (mode.bitsPerPixel == 4) return describePlanar(mode);
    bool current = display_.kind == DisplayKind::Vbe && (display_.vbeMode & 0x1FF) == mode.number;
    uint32_t bytesPerLine = current ? display_.bytesPerLine : mode.width;
    bool fits = modeFits(mode);
    ModeInfoBlock info{};
    // Bit 1 is set by definition; no BIOS text output in these modes (bit 2
    // clear); VGA-compatible, with a window at A000h (bits 5 and 6 clear).
    info.modeAttributes = static_cast<uint16_t>((fits ? kModeSupported : 0) | 0x0002 | kModeColor | kModeGraphics |
                                                (vbeVersion_ >= kVersion20 ? kModeLinearFrameBuffer : 0) |
                                                (vbeVersion_ >= kVersion30 ? kModeTripleBuffering : 0));
    describeWindowAndSize(info, mode, bytesPerLine);
    info.numberOfPlanes = 1;
    info.bitsPerPixel = 8;
    info.memoryModel = 4;  // packed pixel
    info.bankSize = 0;
    uint64_t page = uint64_t{bytesPerLine} * mode.height;
    uint64_t pages = fits && page ? memory_.video.size() / page : 0;
    info.numberOfImagePages = static_cast<uint8_t>(std::min<uint64_t>(pages ? pages - 1 : 0, 255));
    info.reserved1 = vbeVersion_ >= kVersion20 ? 1 : 0;
    if (vbeVersion_ >= kVersion20) info.physBasePtr = kVideoMemoryPhysical;
    if (vbeVersion_ >= kVersion30) {
        info.linBytesPerScanLine = static_cast<uint16_t>(bytesPerLine);
        info.bnkNumberOfImagePages = info.numberOfImagePages;
        info.linNumberOfImagePages = info.numberOfImagePages;
    }
    return info;
}

// The planar mode: four planes of 100 bytes a line behind the 64 KB window,
// one page of 60 000 bytes; no linear frame buffer, and none of the
// scheduled display starts of VBE 3.0.
ModeInfoBlock VideoBios::describePlanar(const VbeModeSpec& mode) const {
    const uint32_t bytesPerLine = mode.width / 8u;
    ModeInfoBlock info{};
    info.modeAttributes = static_cast<uint16_t>(kModeSupported | 0x0002 | kModeColor | kModeGraphics);
    describeWindowAndSize(info, mode, bytesPerLine);
    info.numberOfPlanes = 4;
    info.bitsPerPixel = 4;
    info.memoryModel = 3;  // planar
    info.numberOfImagePages = static_cast<uint8_t>(BankWindow::kSize / (bytesPerLine * mode.height) - 1);
    info.reserved1 = vbeVersion_ >= kVersion20 ? 1 : 0;
    return info;
}

// 4F01h: ModeInfoBlock of mode CX at ES:DI, the number read as 4F02h reads
// it; 014Fh for a mode the adapter does not know and for BIOS modes (the
// block describes VBE modes only).
void VideoBios::modeInfo(RealModeCallRegs& regs) {
    const ModeNumber request = decodeModeNumber(cx(regs), vbeVersion_);
    const VbeModeSpec* mode = request.valid && request.number >= 0x100 ? findVbeMode(request.number) : nullptr;
    uint8_t* out = realModeAddress(regs.es, di(regs), sizeof(ModeInfoBlock));
    if (!mode || !out) {
        setAx(regs, kFailed);
        return;
    }
    ModeInfoBlock info = describe(*mode);
    std::memcpy(out, &info, sizeof info);
    setAx(regs, kOk);
}

}  // namespace quorvan::emulated
