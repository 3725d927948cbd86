// Video BIOS with VBE: interrupt 10h functions 00h (set mode), 0Fh (current
// mode) and 4F00h to 4F03h, 4F06h, 4F07h, and the display state that the
// adapter shows.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/emulated/physical_memory.h"
#include "platform/emulated/vga_crtc.h"
#include "platform/emulated/vga_dac.h"
#include "platform/firmware_blocks.h"

namespace quorvan::emulated {

struct VbeModeSpec {
    uint16_t number;
    uint16_t width;
    uint16_t height;
};

// The standard 8-bpp VBE modes the adapter offers.
inline constexpr VbeModeSpec kVbeModes[] = {
    {0x100, 640, 400}, {0x101, 640, 480}, {0x103, 800, 600}, {0x105, 1024, 768}, {0x107, 1280, 1024},
};

enum class DisplayKind { Text, Graphics13h, Vbe };

// What the adapter is showing.
struct DisplayState {
    DisplayKind kind = DisplayKind::Text;
    uint8_t biosMode = 3;
    uint16_t vbeMode = 0;        // mode number with bits 14 and 15 as set
    uint16_t width = 640;        // pixels (text: characters x 8)
    uint16_t height = 400;
    uint16_t textColumns = 80;
    uint16_t textRows = 25;
    uint32_t bytesPerLine = 0;   // scan-line length in video memory
    uint32_t startX = 0;         // display start
    uint32_t startY = 0;
};

class VideoBios {
public:
    VideoBios(PhysicalMemory& memory, VgaDac& dac, VgaCrtc& crtc, uint16_t vbeVersion);

    // Interrupt 10h with the given registers; ES:DI address conventional
    // memory.
    void interrupt10(RealModeCallRegs& regs);

    // Sets a BIOS mode as function 00h does; false for a mode the BIOS lacks.
    bool setBiosMode(uint8_t mode, bool clearMemory);

    const DisplayState& display() const { return display_; }
    uint16_t vbeVersion() const { return vbeVersion_; }

    // Told before and after every mode set (true before, false after).
    void setModeSetListener(std::function<void(bool before)> listener) { onModeSet_ = std::move(listener); }
    // Changes with every mode set.
    uint32_t modeSerial() const { return modeSerial_; }

private:
    void vbeFunction(RealModeCallRegs& regs);
    void controllerInfo(RealModeCallRegs& regs);
    void modeInfo(RealModeCallRegs& regs);
    void setVbeMode(RealModeCallRegs& regs);
    void scanLineLength(RealModeCallRegs& regs);
    void displayStart(RealModeCallRegs& regs);
    const VbeModeSpec* findMode(uint16_t number) const;
    bool modeFits(const VbeModeSpec& mode) const;
    ModeInfoBlock describe(const VbeModeSpec& mode) const;
    void writeRom();
    uint8_t* realModeAddress(uint16_t segment, uint16_t offset, uint32_t size);

    PhysicalMemory& memory_;
    VgaDac& dac_;
    VgaCrtc& crtc_;
    uint16_t vbeVersion_;
    void modeSetting(bool before);

    DisplayState display_;
    std::function<void(bool)> onModeSet_;
    uint32_t modeSerial_ = 0;
};

}  // namespace quorvan::emulated
