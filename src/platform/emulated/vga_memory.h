// The VGA's 256 KB of display memory as four planes of 64 KB, with the four
// latches, reached by the CPU through the graphics controller and the
// sequencer as VGA defines it.
//
// Layout. The planes are the first 256 KB of video memory, as on an adapter
// whose linear frame buffer shows the VGA's memory: plane p of plane offset o
// is byte ((o & 3) << 16) | (o & FFFCh) | p. Chain-4 puts CPU byte a in plane
// a & 3 at offset a & ~3, so that byte is byte a: mode 13h and the linear
// modes stay plain memory. The four planes of one offset lie side by side,
// so the scan-out fetches a character clock's bytes at once.
//
// Windows. Where the CPU reaches the planes directly in the first megabyte
// (chain-4 at A0000h, odd/even or plane 0 at B0000h or B8000h), programs
// write that conventional memory with plain pointers; those bytes of the
// planes are then kept in the window, not in video memory, and every access
// here goes there. When the addressing changes (sequencer memory mode,
// graphics memory map, a VBE mode), the bytes move once between window and
// planes: never a copy per access.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/emulated/vga_graphics.h"
#include "platform/emulated/vga_sequencer.h"

namespace quorvan::emulated {

class VgaMemory {
public:
    static constexpr uint32_t kPlaneSize = 0x10000;
    static constexpr uint32_t kSize = 4 * kPlaneSize;
    // The CPU window from A0000h to BFFFFh that the memory map divides.
    static constexpr uint32_t kWindowSpan = 0x20000;

    // `video`: at least 256 KB of video memory; `conventional`: the first
    // megabyte.
    VgaMemory(std::span<uint8_t> video, uint8_t* conventional, const VgaSequencer& sequencer,
              const VgaGraphicsController& graphics);

    // A CPU read or write at `offset` from A0000h (0 to 1FFFFh): the memory
    // map decides whether it reaches the planes (reads outside give FFh,
    // writes outside are dropped); then the read or write mode does.
    uint8_t read(uint32_t offset);
    void write(uint32_t offset, uint8_t value);

    // One plane's byte at plane offset `offset` (wrapped to 64 KB).
    uint8_t plane(unsigned p, uint32_t offset) const { return *slot(p & 3, offset); }
    void setPlane(unsigned p, uint32_t offset, uint8_t value) { *slot(p & 3, offset) = value; }
    // The four planes' bytes at plane offset `offset` (wrapped to 64 KB).
    void fetch(uint32_t offset, uint8_t out[4]) const {
        offset &= 0xFFFF;
        if (layout_ == Layout::None || !inWindow(offset)) {
            const uint8_t* s = planes_ + storageIndex(0, offset);
            out[0] = s[0], out[1] = s[1], out[2] = s[2], out[3] = s[3];
            return;
        }
        for (unsigned p = 0; p < 4; ++p) out[p] = *slot(p, offset);
    }
    const std::array<uint8_t, 4>& latches() const { return latches_; }

    // The addressing registers changed, or a mode was set: the window that
    // the CPU reaches directly follows.
    void addressingChanged();
    // A VBE mode owns the A000h window (banks) and video memory. Entering or
    // leaving one moves nothing between window and planes: the text screen
    // or mode 13h picture kept over a VBE mode is the one it left, and the
    // VBE mode's memory is its own.
    void setVbeActive(bool active);
    // All four planes to zero (a graphics mode set).
    void clear();

    // The part of the window from A0000h that reaches the planes only
    // through read() and write() (planar and unchained addressing): `start`
    // from A0000h and `length`, or length 0 where the window is plain memory
    // (chain-4, odd/even text, a VBE mode).
    void trappedRange(uint32_t& start, uint32_t& length) const;
    // Told before the window's addressing changes (`moving`: true; the old
    // range may stop being trapped) and after it (false).
    void setAddressingListener(void (*listener)(void* context, bool moving), void* context) {
        listener_ = listener;
        listenerContext_ = context;
    }

private:
    enum class Layout { None, Chain4, OddEven, Plane0 };

    static uint32_t storageIndex(unsigned p, uint32_t o) { return ((o & 3) << 16) | (o & 0xFFFC) | p; }
    bool inWindow(uint32_t o) const;
    uint8_t* slot(unsigned p, uint32_t o) const;
    // The plane offset and planes that CPU byte `a` of the mapped window
    // reaches.
    bool mapped(uint32_t offset, uint32_t& a) const;
    void loadLatches(uint32_t o);
    // Copies every window-backed byte between window and planes.
    void moveWindow(bool toWindow);
    // The window that the registers give the CPU now.
    void directWindow(Layout& layout, uint8_t*& window) const;

    uint8_t* planes_;
    uint8_t* conventional_;
    const VgaSequencer& sequencer_;
    const VgaGraphicsController& graphics_;
    std::array<uint8_t, 4> latches_{};
    Layout layout_ = Layout::None;
    uint8_t* window_ = nullptr;
    bool vbeActive_ = false;
    void (*listener_)(void*, bool) = nullptr;
    void* listenerContext_ = nullptr;
};

}  // namespace quorvan::emulated
