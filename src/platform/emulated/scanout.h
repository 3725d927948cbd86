// Scan-out: the picture that the monitor shows for the adapter's state.
//
// VBE modes: lines 0 to L (the line compare) from the display start with the
// logical scan-line length, lines L + 1 onward from offset 0, never panned;
// bytes beyond video memory show as index 0. The BIOS graphics modes (CGA,
// planar, 256-colour, chained or not) show what the VGA's registers make of
// its planes (vga_raster.h); mode 13h as set reads A0000h directly. Text
// modes: the characters, attributes and fonts of the planes as the VGA's
// registers show them (vga_text_raster.h). Each index shows the DAC entry
// that the pixel mask selects.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/emulated/snapshot.h"
#include "platform/emulated/vga_raster.h"
#include "platform/emulated/vga_text_raster.h"

namespace quorvan::emulated {

class EmulatedPc;

// The displayed lines of the current mode, one at a time, as indices.
class ShownLines {
public:
    explicit ShownLines(EmulatedPc& pc);

    uint16_t width() const { return width_; }
    uint16_t height() const { return height_; }
    // The `width()` indices of displayed line y; valid until the next call.
    const uint8_t* line(uint32_t y);
    // All `width() * height()` indices at once where the lines follow each
    // other in memory (no split, a scan-line length of the width, all
    // inside video memory), so a frame is one copy or one conversion;
    // otherwise null.
    const uint8_t* whole() const;

private:
    const uint8_t* graphicsLine(uint32_t y);

    DisplayKind kind_;
    uint16_t width_, height_;
    // Graphics: the memory shown, its scan-line length, the display start
    // and the split.
    const uint8_t* memory_ = nullptr;
    uint64_t memorySize_ = 0;
    uint32_t stride_ = 0;
    uint64_t start_ = 0;
    uint32_t lineCompare_ = 0;
    std::vector<uint8_t> scratch_;
    // BIOS graphics modes other than mode 13h as set.
    std::optional<VgaRaster> raster_;
    // Text modes.
    std::optional<VgaTextRaster> text_;
};

// The size of the picture the monitor shows now.
void pictureSize(EmulatedPc& pc, uint16_t& width, uint16_t& height);

// The colour that each index shows now.
ShownPalette shownPalette(EmulatedPc& pc);

// The whole picture into `out`, reusing its buffers.
void takeSnapshot(EmulatedPc& pc, Snapshot& out);

// The monitor picture as 8-bit RGB, width * height * 3 bytes.
struct Picture {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint8_t> rgb;
};
Picture scanout(EmulatedPc& pc);

// Straight into a caller's buffer of width * height * 3 bytes.
void scanoutRgb24(EmulatedPc& pc, uint8_t* out);
// Straight into a caller's XRGB8888 buffer with `pitch` pixels per line.
void scanoutXrgb8888(EmulatedPc& pc, uint32_t* out, size_t pitch);

}  // namespace quorvan::emulated
