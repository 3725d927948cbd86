#include "platform/emulated/video_bios.h"

#include <algorithm>
#include <cstring>

namespace quorvan::emulated {

namespace {

constexpr uint16_t kRomSegment = kVideoRom >> 4;
constexpr uint16_t kOemStringOffset = 0x0100;
constexpr uint16_t kVendorOffset = 0x0140;
constexpr uint16_t kProductOffset = 0x0160;
constexpr uint16_t kRevisionOffset = 0x0180;
constexpr uint16_t kModeListOffset = 0x0200;

// VBE status in AX: AL 4Fh (supported), AH 00h success, 01h failed, 02h not
// supported by the hardware configuration, 03h invalid in the current mode.
constexpr uint16_t kVbeOk = 0x004F;
constexpr uint16_t kVbeFailed = 0x014F;
constexpr uint16_t kVbeNotInHardware = 0x024F;
constexpr uint16_t kVbeInvalidInMode = 0x034F;

// In a VBE mode the BIOS mode byte names the 256-colour graphics mode, so
// that nobody takes the screen for text.
constexpr uint8_t kBdaModeInVbe = 0x13;

uint16_t ax(const RealModeCallRegs& r) { return static_cast<uint16_t>(r.eax); }
void setAx(RealModeCallRegs& r, uint16_t v) { r.eax = (r.eax & 0xFFFF0000u) | v; }
void setBx(RealModeCallRegs& r, uint16_t v) { r.ebx = (r.ebx & 0xFFFF0000u) | v; }
void setCx(RealModeCallRegs& r, uint16_t v) { r.ecx = (r.ecx & 0xFFFF0000u) | v; }
void setDx(RealModeCallRegs& r, uint16_t v) { r.edx = (r.edx & 0xFFFF0000u) | v; }
uint32_t farPointer(uint16_t segment, uint16_t offset) { return (uint32_t{segment} << 16) | offset; }

void storeWord(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

}  // namespace

VideoBios::VideoBios(PhysicalMemory& memory, VgaDac& dac, VgaCrtc& crtc, uint16_t vbeVersion)
    : memory_(memory), dac_(dac), crtc_(crtc), vbeVersion_(vbeVersion) {
    writeRom();
}

void VideoBios::writeRom() {
    uint8_t* rom = memory_.conventional.data() + kVideoRom;
    auto putString = [&](uint16_t offset, const char* text) { std::memcpy(rom + offset, text, std::strlen(text) + 1); };
    putString(kOemStringOffset, "QUORVAN emulated VBE adapter");
    putString(kVendorOffset, "QUORVAN");
    putString(kProductOffset, "Linear 256-colour adapter");
    putString(kRevisionOffset, "1.0");
    uint8_t* list = rom + kModeListOffset;
    for (const VbeModeSpec& mode : kVbeModes) {
        storeWord(list, mode.number);
        list += 2;
    }
    storeWord(list, 0xFFFF);
}

uint8_t* VideoBios::realModeAddress(uint16_t segment, uint16_t offset, uint32_t size) {
    uint32_t linear = (uint32_t{segment} << 4) + offset;
    if (uint64_t{linear} + size > kConventionalSize) return nullptr;
    return memory_.conventional.data() + linear;
}

void VideoBios::interrupt10(RealModeCallRegs& regs) {
    uint8_t function = static_cast<uint8_t>(ax(regs) >> 8);
    uint8_t al = static_cast<uint8_t>(ax(regs));
    switch (function) {
        case 0x00:
            setBiosMode(al & 0x7F, (al & 0x80) == 0);
            break;
        case 0x0F: {
            uint8_t columns = memory_.bdaByte(kBdaColumns);
            setAx(regs, static_cast<uint16_t>((columns << 8) | memory_.bdaByte(kBdaVideoMode)));
            regs.ebx &= 0xFFFF00FFu;  // BH: active page 0
            break;
        }
        case 0x4F:
            if (vbeVersion_ != 0) vbeFunction(regs);  // without VBE the call returns AX unchanged
            break;
        default:
            break;
    }
}

void VideoBios::modeSetting(bool before) {
    if (!before) ++modeSerial_;
    if (onModeSet_) onModeSet_(before);
}

bool VideoBios::setBiosMode(uint8_t mode, bool clearMemory) {
    bool text = mode <= 3 || mode == 7;
    if (!text && mode != 0x13) return false;
    modeSetting(true);
    uint16_t columns = mode <= 1 ? 40 : 80;
    display_ = DisplayState{};
    display_.biosMode = mode;
    display_.kind = text ? DisplayKind::Text : DisplayKind::Graphics13h;
    display_.textColumns = columns;
    display_.textRows = 25;
    display_.width = text ? static_cast<uint16_t>(columns * 8) : 320;
    display_.height = text ? 400 : 200;
    display_.bytesPerLine = text ? columns * 2u : 320u;

    uint8_t* bda = memory_.bda();
    bda[kBdaVideoMode] = mode;
    storeWord(bda + kBdaColumns, columns);
    storeWord(bda + kBdaCursorPage0, 0);
    bda[kBdaRows] = 24;
    storeWord(bda + kBdaCrtcPort, mode == 7 ? 0x3B4 : 0x3D4);

    if (clearMemory) {
        if (text) {
            uint8_t* screen = memory_.conventional.data() + (mode == 7 ? kMonoTextBuffer : kColorTextBuffer);
            for (uint32_t i = 0; i < 0x8000; i += 2) {
                screen[i] = ' ';
                screen[i + 1] = 0x07;
            }
        } else {
            std::memset(memory_.conventional.data() + kGraphicsWindow, 0, 0x10000);
        }
    }
    dac_.loadDefaultPalette();
    crtc_.loadMode(0x1F, text ? 0x4F : 0x41);
    modeSetting(false);
    return true;
}

const VbeModeSpec* VideoBios::findMode(uint16_t number) const {
    for (const VbeModeSpec& mode : kVbeModes) {
        if (mode.number == number) return &mode;
    }
    return nullptr;
}

bool VideoBios::modeFits(const VbeModeSpec& mode) const {
    return uint64_t{mode.width} * mode.height <= memory_.video.size();
}

void VideoBios::vbeFunction(RealModeCallRegs& regs) {
    switch (static_cast<uint8_t>(ax(regs))) {
        case 0x00: controllerInfo(regs); break;
        case 0x01: modeInfo(regs); break;
        case 0x02: setVbeMode(regs); break;
        case 0x03:
            setAx(regs, kVbeOk);
            setBx(regs, display_.kind == DisplayKind::Vbe ? display_.vbeMode : display_.biosMode);
            break;
        case 0x06: scanLineLength(regs); break;
        case 0x07: displayStart(regs); break;
        default: break;  // not offered: AX comes back unchanged
    }
}

// 4F00h: VbeInfoBlock at ES:DI.
void VideoBios::controllerInfo(RealModeCallRegs& regs) {
    uint8_t* out = realModeAddress(regs.es, static_cast<uint16_t>(regs.edi), 256);
    if (!out) {
        setAx(regs, kVbeFailed);
        return;
    }
    bool vbe2Request = std::memcmp(out, "VBE2", 4) == 0 && realModeAddress(regs.es, static_cast<uint16_t>(regs.edi), 512);
    VbeInfoBlock info{};
    std::memcpy(info.vbeSignature, "VESA", 4);
    info.vbeVersion = vbeVersion_;
    info.oemStringPtr = farPointer(kRomSegment, kOemStringOffset);
    info.videoModePtr = farPointer(kRomSegment, kModeListOffset);
    info.totalMemory = static_cast<uint16_t>(std::min<size_t>(memory_.video.size() >> 16, 0xFFFF));
    if (vbeVersion_ >= 0x0200) {
        info.oemSoftwareRev = 0x0100;
        info.oemVendorNamePtr = farPointer(kRomSegment, kVendorOffset);
        info.oemProductNamePtr = farPointer(kRomSegment, kProductOffset);
        info.oemProductRevPtr = farPointer(kRomSegment, kRevisionOffset);
    }
    std::memcpy(out, &info, vbe2Request ? 512 : 256);
    setAx(regs, kVbeOk);
}

ModeInfoBlock VideoBios::describe(const VbeModeSpec& mode) const {
    bool current = display_.kind == DisplayKind::Vbe && (display_.vbeMode & 0x1FF) == mode.number;
    uint32_t bytesPerLine = current ? display_.bytesPerLine : mode.width;
    ModeInfoBlock info{};
    info.modeAttributes = static_cast<uint16_t>((modeFits(mode) ? kModeSupported : 0) | 0x0002 | 0x0004 |
                                                kModeColor | kModeGraphics |
                                                (vbeVersion_ >= 0x0200 ? kModeLinearFrameBuffer : 0));
    info.winAAttributes = 0x07;
    info.winGranularity = 64;
    info.winSize = 64;
    info.winASegment = 0xA000;
    info.bytesPerScanLine = static_cast<uint16_t>(bytesPerLine);
    info.xResolution = mode.width;
    info.yResolution = mode.height;
    info.xCharSize = 8;
    info.yCharSize = 16;
    info.numberOfPlanes = 1;
    info.bitsPerPixel = 8;
    info.numberOfBanks = 1;
    info.memoryModel = 4;  // packed pixel
    uint64_t page = uint64_t{bytesPerLine} * mode.height;
    uint64_t pages = page ? memory_.video.size() / page : 0;
    info.numberOfImagePages = static_cast<uint8_t>(std::min<uint64_t>(pages ? pages - 1 : 0, 255));
    info.reserved1 = 1;
    if (vbeVersion_ >= 0x0200) info.physBasePtr = kVideoMemoryPhysical;
    if (vbeVersion_ >= 0x0300) {
        info.linBytesPerScanLine = static_cast<uint16_t>(bytesPerLine);
        info.bnkNumberOfImagePages = info.numberOfImagePages;
        info.linNumberOfImagePages = info.numberOfImagePages;
    }
    return info;
}

// 4F01h: ModeInfoBlock of mode CX at ES:DI.
void VideoBios::modeInfo(RealModeCallRegs& regs) {
    const VbeModeSpec* mode = findMode(static_cast<uint16_t>(regs.ecx) & 0x1FF);
    uint8_t* out = realModeAddress(regs.es, static_cast<uint16_t>(regs.edi), sizeof(ModeInfoBlock));
    if (!mode || !out) {
        setAx(regs, kVbeFailed);
        return;
    }
    ModeInfoBlock info = describe(*mode);
    std::memcpy(out, &info, sizeof info);
    setAx(regs, kVbeOk);
}

// 4F02h: set mode BX (bit 14 linear frame buffer, bit 15 keep memory).
void VideoBios::setVbeMode(RealModeCallRegs& regs) {
    uint16_t requested = static_cast<uint16_t>(regs.ebx);
    uint16_t number = requested & 0x1FF;
    bool keepMemory = (requested & kVbeKeepMemory) != 0;
    bool linear = (requested & kVbeLinearFrameBuffer) != 0;
    if (number < 0x100) {
        setAx(regs, setBiosMode(static_cast<uint8_t>(number & 0x7F), !keepMemory) ? kVbeOk : kVbeFailed);
        return;
    }
    const VbeModeSpec* mode = findMode(number);
    if (!mode || !modeFits(*mode) || (linear && vbeVersion_ < 0x0200)) {
        setAx(regs, kVbeFailed);
        return;
    }
    modeSetting(true);
    display_ = DisplayState{};
    display_.kind = DisplayKind::Vbe;
    display_.biosMode = kBdaModeInVbe;
    display_.vbeMode = static_cast<uint16_t>(number | (requested & (kVbeLinearFrameBuffer | kVbeKeepMemory)));
    display_.width = mode->width;
    display_.height = mode->height;
    display_.bytesPerLine = mode->width;
    memory_.bda()[kBdaVideoMode] = kBdaModeInVbe;
    if (!keepMemory) {
        size_t used = std::min<size_t>(memory_.video.size(), size_t{mode->width} * mode->height);
        std::memset(memory_.video.data(), 0, used);
    }
    dac_.loadDefaultPalette();
    crtc_.loadMode(0x1F, 0x40);
    modeSetting(false);
    setAx(regs, kVbeOk);
}

// 4F06h: logical scan-line length. BL 00h set in pixels, 01h get, 02h set in
// bytes, 03h get maximum.
void VideoBios::scanLineLength(RealModeCallRegs& regs) {
    if (display_.kind != DisplayKind::Vbe) {
        setAx(regs, kVbeInvalidInMode);
        return;
    }
    uint8_t sub = static_cast<uint8_t>(regs.ebx);
    uint64_t video = memory_.video.size();
    if (sub == 0x00 || sub == 0x02) {
        uint32_t length = std::max<uint32_t>(static_cast<uint16_t>(regs.ecx), display_.width);
        if (uint64_t{length} * display_.height > video) {
            setAx(regs, kVbeNotInHardware);
            return;
        }
        display_.bytesPerLine = length;
    } else if (sub == 0x03) {
        uint32_t maximum = static_cast<uint32_t>(std::min<uint64_t>(video / display_.height, 0xFFFF));
        setAx(regs, kVbeOk);
        setBx(regs, static_cast<uint16_t>(maximum));
        setCx(regs, static_cast<uint16_t>(maximum));
        return;
    } else if (sub != 0x01) {
        setAx(regs, kVbeFailed);
        return;
    }
    setAx(regs, kVbeOk);
    setBx(regs, static_cast<uint16_t>(display_.bytesPerLine));
    setCx(regs, static_cast<uint16_t>(display_.bytesPerLine));
    setDx(regs, static_cast<uint16_t>(std::min<uint64_t>(video / display_.bytesPerLine, 0xFFFF)));
}

// 4F07h: display start. BL 00h or 80h set (CX first pixel, DX first line),
// 01h get.
void VideoBios::displayStart(RealModeCallRegs& regs) {
    if (display_.kind != DisplayKind::Vbe) {
        setAx(regs, kVbeInvalidInMode);
        return;
    }
    uint8_t sub = static_cast<uint8_t>(regs.ebx);
    if (sub == 0x00 || sub == 0x80) {
        display_.startX = static_cast<uint16_t>(regs.ecx);
        display_.startY = static_cast<uint16_t>(regs.edx);
    } else if (sub == 0x01) {
        setBx(regs, 0);
        setCx(regs, static_cast<uint16_t>(display_.startX));
        setDx(regs, static_cast<uint16_t>(display_.startY));
    } else {
        setAx(regs, kVbeFailed);
        return;
    }
    setAx(regs, kVbeOk);
}

}  // namespace quorvan::emulated
