// Video BIOS with VBE: interrupt 10h functions 00h (set mode) and 0Fh
// (current mode), and the VBE functions of the version the adapter reports,
// with their status codes in AX: 004Fh success, 014Fh failed, 024Fh not
// supported in this hardware configuration, 034Fh invalid in the current
// mode. A function the version does not define comes back with AX unchanged
// (AL is not 4Fh); a subfunction it does not define fails with 014Fh.
//
// The functions, and the version that first offers each, are one table
// (VideoBios::vbeFunctions(), in video_bios.cpp) that the dispatch, the tests
// and the fuzzer read. Subfunctions of later versions: VBE 2.0 4F06h BL
// 02h/03h and 4F07h BL 80h; VBE 3.0 4F07h BL 02h-06h and 82h/83h.
//
// The functions are kept in files by group: video_bios.cpp (dispatch, BIOS
// modes, 4F00h-4F03h), vbe_display_control.cpp (4F06h, 4F07h),
// vbe_window.cpp (4F05h, with bank_window.*), vbe_palette.cpp (4F08h,
// 4F09h, 4F0Ah), vbe_state.cpp (4F04h); vbe_mode_table.* lists the modes.
#pragma once

#include <cstdint>
#include <functional>
#include <span>

#include "platform/emulated/bank_window.h"
#include "platform/emulated/physical_memory.h"
#include "platform/emulated/vbe_mode_table.h"
#include "platform/emulated/vga_attribute.h"
#include "platform/emulated/vga_crtc.h"
#include "platform/emulated/vga_dac.h"
#include "platform/emulated/vga_memory_unit.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

// What the adapter is showing.
struct DisplayState {
    DisplayKind kind = DisplayKind::Text;
    uint8_t biosMode = 3;
    uint16_t vbeMode = 0;        // mode number with bits 14 and 15 as set
    uint16_t width = 720;        // pixels (text: 9-dot characters)
    uint16_t height = 400;
    uint16_t textColumns = 80;
    uint16_t textRows = 25;
    uint32_t bytesPerLine = 0;   // scan-line length in video memory
    uint32_t startX = 0;         // display start
    uint32_t startY = 0;
};

// Where the video ROM keeps what the firmware points at (offsets in C000h).
inline constexpr uint16_t kRomOemString = 0x0100;
inline constexpr uint16_t kRomVendorName = 0x0140;
inline constexpr uint16_t kRomProductName = 0x0160;
inline constexpr uint16_t kRomProductRevision = 0x0180;
inline constexpr uint16_t kRomModeList = 0x0200;
// The window function of WinFuncPtr: MOV AX,4F05h / INT 10h / RETF, so a far
// call does what 4F05h does (AX destroyed, no status).
inline constexpr uint16_t kRomWindowFunction = 0x0300;
// The ROM fonts (int 10h 1130h gives their addresses) and the empty 9-dot
// fix-up table.
inline constexpr uint16_t kRomFont8x14Offset = 0x1000;
inline constexpr uint16_t kRomFont8x8Offset = 0x2000;
inline constexpr uint16_t kRomFont8x16Offset = 0x3000;
inline constexpr uint16_t kRomNineDotFixups = 0x4000;

class VideoBios;

// A VBE function: 4F00h + `number` in AX, offered from VBE version `since`
// (BCD) on; a firmware of an earlier version returns AX unchanged.
struct VbeFunction {
    uint8_t number;
    uint16_t since;
    void (*handler)(VideoBios& bios, RealModeCallRegs& regs);
    const char* name;
};

class VideoBios {
public:
    VideoBios(PhysicalMemory& memory, VgaDac& dac, VgaCrtc& crtc, VgaAttributeController& attribute,
              VgaMemoryUnit& vga, uint16_t vbeVersion);

    // Interrupt 10h with the given registers; ES:DI (ES:BX for 4F04h)
    // address conventional memory.
    void interrupt10(RealModeCallRegs& regs);

    // Sets a BIOS mode as function 00h does; false for a mode the BIOS lacks
    // (nothing changes then).
    bool setBiosMode(uint8_t mode, bool clearMemory);

    const DisplayState& display() const { return display_; }
    uint16_t vbeVersion() const { return vbeVersion_; }

    // Every VBE function of the firmware, by number; a new function is one
    // line of this table.
    static std::span<const VbeFunction> vbeFunctions();

    // Told before and after every mode set (true before, false after).
    void setModeSetListener(std::function<void(bool before)> listener) { onModeSet_ = std::move(listener); }
    // Called after a 4F04h restore has loaded the VGA's registers, whose
    // timing the retrace clock follows.
    void setRegistersRestoredListener(std::function<void()> listener) { onRegistersRestored_ = std::move(listener); }
    // Changes with every mode set.
    uint32_t modeSerial() const { return modeSerial_; }

    // The retrace clock: `wait` returns at the start of the next vertical
    // retrace (4F07h and 4F09h subfunction 80h), `count` gives the retraces
    // so far (4F07h subfunction 04h).
    void setRetraceHooks(std::function<void()> wait, std::function<uint64_t()> count) {
        waitForRetrace_ = std::move(wait);
        retraceCount_ = std::move(count);
    }

    // The CRT controller's cursor address to the BIOS cursor of the active
    // page (after int 10h 02h, 05h and teletype output).
    void placeCursor();

    // Makes the A000h window of a banked mode and video memory agree; called
    // before every picture.
    void syncBankWindow() { window_.sync(); }
    const BankWindow& bankWindow() const { return window_; }

private:
    // The table of vbeFunctions() and its index by number (video_bios.cpp).
    struct Functions;

    // Dispatch and the functions, by group.
    void vbeFunction(RealModeCallRegs& regs);
    void controllerInfo(RealModeCallRegs& regs);                 // 4F00h
    void modeInfo(RealModeCallRegs& regs);                       // 4F01h
    void setVbeMode(RealModeCallRegs& regs);                     // 4F02h
    void currentVbeMode(RealModeCallRegs& regs);                 // 4F03h
    void saveRestoreState(RealModeCallRegs& regs);               // 4F04h
    void windowControl(RealModeCallRegs& regs);                  // 4F05h
    void scanLineLength(RealModeCallRegs& regs);                 // 4F06h
    void displayStart(RealModeCallRegs& regs);                   // 4F07h
    void dacPaletteFormat(RealModeCallRegs& regs);               // 4F08h
    void paletteData(RealModeCallRegs& regs);                    // 4F09h
    void protectedModeInterface(RealModeCallRegs& regs);         // 4F0Ah

    // Mode set steps shared by 00h, 4F02h and the state restore.
    void beginModeSet();
    void endModeSet();
    void resetAdapter(bool text);
    // The VGA registers and colours of BIOS mode `mode`, or of the VBE modes
    // (video_bios_vga.cpp).
    void programVgaMode(uint8_t mode);
    void programVbeRegisters();
    // Loads the attribute registers of a mode, keeping the palette and
    // overscan when the BIOS data's mode-set options (89h bit 3) say the
    // default palette is not loaded; then sums the colours to grey where
    // bit 1 asks for it.
    void loadAttributeRegisters(const std::array<uint8_t, VgaAttributeController::kRegisterCount>& regs);
    bool defaultPaletteLoading() const;
    void finishModePalette();
    // DAC entries `first` to `first + count - 1` (up to 255) as grey: 30 %
    // red, 59 % green, 11 % blue (int 10h 101Bh, video_bios_palette.cpp).
    void sumToGrey(uint32_t first, uint32_t count);
    void clearVgaMemory(const BiosModeSpec& spec);
    // Interrupt 10h AH=0Bh (CGA background and palette) and AH=10h (palette
    // registers and DAC), in video_bios_palette.cpp.
    void cgaPalette(RealModeCallRegs& regs);
    void paletteFunctions(RealModeCallRegs& regs);
    void writeBiosData(const BiosModeSpec& spec, bool cleared);
    // Interrupt 10h AH=11h (fonts) and AH=01h (cursor shape), and the ROM
    // fonts, in video_bios_text.cpp.
    void characterGenerator(RealModeCallRegs& regs);
    void cursorShape(RealModeCallRegs& regs);
    void writeRomFonts();
    // `count` glyphs of `height` bytes into plane 2's font `block` from
    // character `first` on.
    void loadFont(const uint8_t* glyphs, uint8_t height, unsigned first, unsigned count, uint8_t block);
    void loadTextModeFont();
    void fitTextRows(uint8_t height);
    void writeVbeBiosData(const VbeModeSpec& spec, bool cleared);
    static DisplayState displayFor(const BiosModeSpec& spec);
    static DisplayState displayFor(const VbeModeSpec& spec, uint16_t flags);
    // Shows `display` without touching memory or colours (state restore).
    void showDisplay(const DisplayState& display);
    // 4F04h save into and restore from a state buffer; `room` tells whether
    // the buffer holds the sections of the states it names.
    void saveState(uint16_t states, uint8_t* buffer);
    bool restoreState(uint16_t states, const uint8_t* buffer, const std::function<bool(uint16_t)>& room);

    bool isLinear() const { return display_.kind == DisplayKind::Vbe && (display_.vbeMode & kVbeLinearFrameBuffer); }
    bool modeFits(const VbeModeSpec& mode) const;
    ModeInfoBlock describe(const VbeModeSpec& mode) const;
    ModeInfoBlock describePlanar(const VbeModeSpec& mode) const;
    bool setPlanarVbeMode(const VbeModeSpec& mode, uint16_t requested);
    // Longest scan line in bytes for `height` lines: the 16-bit register's
    // limit and what video memory holds, in steps of 8 bytes.
    uint32_t maxBytesPerLine(uint16_t height) const;
    // Whether a display start at byte `start` keeps the whole page inside
    // video memory.
    bool pageFits(uint64_t start) const;
    void waitForRetrace() const {
        if (waitForRetrace_) waitForRetrace_();
    }
    uint64_t retraceCount() const { return retraceCount_ ? retraceCount_() : 0; }

    void writeRom();
    uint8_t* realModeAddress(uint16_t segment, uint16_t offset, uint32_t size);

    PhysicalMemory& memory_;
    VgaDac& dac_;
    VgaCrtc& crtc_;
    VgaAttributeController& attribute_;
    VgaMemoryUnit& vga_;
    uint16_t vbeVersion_;
    void modeSetting(bool before);

    DisplayState display_;
    BankWindow window_;
    std::function<void(bool)> onModeSet_;
    std::function<void()> onRegistersRestored_;
    std::function<void()> waitForRetrace_;
    std::function<uint64_t()> retraceCount_;
    uint32_t modeSerial_ = 0;
    uint64_t flipScheduledAt_ = 0;  // retrace count when 4F07h 02h scheduled a start
    bool flipPending_ = false;
};

}  // namespace quorvan::emulated
