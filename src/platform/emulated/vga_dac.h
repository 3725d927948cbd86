// VGA DAC: 256 colour registers of three components, reached through the
// pixel mask (3C6h), read index (3C7h), write index (3C8h) and data (3C9h)
// ports with the state machine of real hardware.
//
// The DAC is 6 bits wide, as on every VGA, until VBE 4F08h switches it to
// 8 bits. The registers hold 8 bits: in 6-bit operation a write keeps the low
// 6 bits, a read gives the low 6 bits, and the monitor shows them widened to
// 8 bits; in 8-bit operation all 8 bits are written, read and shown.
#pragma once

#include <array>
#include <cstdint>

#include "platform/emulated/rgb.h"

namespace quorvan::emulated {

class VgaDac {
public:
    struct Color {
        uint8_t red, green, blue;  // 0 to 63 (6-bit DAC) or 0 to 255 (8-bit DAC)
    };

    // Everything the DAC holds, for the video BIOS's state save (4F04h).
    struct State {
        std::array<Color, 256> entries;
        uint8_t pixelMask, writeIndex, readIndex, writeComponent, readComponent;
        uint8_t latch[3];
        bool readMode;
        uint8_t width;
    };

    VgaDac();

    // Port handlers.
    void write_p3c6(uint8_t value) { pixelMask_ = value; }
    uint8_t read_p3c6() const { return pixelMask_; }
    void write_p3c7(uint8_t value);
    uint8_t read_p3c7() const;  // DAC state: 00h write mode, 03h read mode
    void write_p3c8(uint8_t value);
    uint8_t read_p3c8() const { return writeIndex_; }
    void write_p3c9(uint8_t value);
    uint8_t read_p3c9();

    // Loads the BIOS default 256-colour palette.
    void loadDefaultPalette();

    const Color& entry(uint8_t index) const { return entries_[index]; }
    void setEntry(uint8_t index, Color c) { entries_[index] = c; }
    uint8_t pixelMask() const { return pixelMask_; }

    // Bits per component: 6 (after every mode set) or 8.
    uint8_t width() const { return width_; }
    void setWidth(uint8_t bits) { width_ = bits == 8 ? 8 : 6; }

    State state() const;
    void restore(const State& state);

    // The colour entry `index` shows on the monitor.
    Rgb shown(uint8_t index) const {
        const Color& c = entries_[index];
        if (width_ == 8) return {c.red, c.green, c.blue};
        return {to8Bit(c.red & 0x3f), to8Bit(c.green & 0x3f), to8Bit(c.blue & 0x3f)};
    }

    // A 6-bit component as an 8-bit intensity.
    static uint8_t to8Bit(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

private:
    std::array<Color, 256> entries_{};
    uint8_t pixelMask_ = 0xFF;
    uint8_t writeIndex_ = 0;
    uint8_t readIndex_ = 0;
    uint8_t writeComponent_ = 0;  // 0 red, 1 green, 2 blue
    uint8_t readComponent_ = 0;
    uint8_t latch_[3] = {};
    bool readMode_ = false;
    uint8_t width_ = 6;
};

}  // namespace quorvan::emulated
