#include "platform/emulated/vga_dac.h"

namespace quorvan::emulated {

VgaDac::VgaDac() { loadDefaultPalette(); }

// Read Index Register (3C7h): the next reads of 3C9h start at this entry.
void VgaDac::write_p3c7(uint8_t value) {
    readIndex_ = value;
    writeIndex_ = static_cast<uint8_t>((value + 1) & 0xff);
    readComponent_ = 0;
    readMode_ = true;
}

uint8_t VgaDac::read_p3c7() const { return readMode_ ? 0x03 : 0x00; }

// Write Index Register (3C8h): the next writes of 3C9h fill this entry.
void VgaDac::write_p3c8(uint8_t value) {
    writeIndex_ = value;
    readIndex_ = static_cast<uint8_t>((value - 1) & 0xff);
    writeComponent_ = 0;
    readMode_ = false;
}

// Data Register (3C9h), write: three components, then the entry takes effect
// and the index steps on.
void VgaDac::write_p3c9(uint8_t value) {
    latch_[writeComponent_] = width_ == 8 ? value : value & 0x3f;
    if (++writeComponent_ == 3) {
        entries_[writeIndex_] = {latch_[0], latch_[1], latch_[2]};
        writeIndex_ = static_cast<uint8_t>((writeIndex_ + 1) & 0xff);
        writeComponent_ = 0;
    }
}

uint8_t VgaDac::read_p3c9() {
    const Color& c = entries_[readIndex_];
    uint8_t value = readComponent_ == 0 ? c.red : readComponent_ == 1 ? c.green : c.blue;
    if (width_ != 8) value &= 0x3f;
    if (++readComponent_ == 3) {
        readIndex_ = static_cast<uint8_t>((readIndex_ + 1) & 0xff);
        readComponent_ = 0;
    }
    return value;
}

VgaDac::State VgaDac::state() const {
    State s{entries_, pixelMask_, writeIndex_, readIndex_, writeComponent_, readComponent_, {}, readMode_, width_};
    for (int i = 0; i < 3; ++i) s.latch[i] = latch_[i];
    return s;
}

void VgaDac::restore(const State& s) {
    entries_ = s.entries;
    pixelMask_ = s.pixelMask;
    writeIndex_ = s.writeIndex;
    readIndex_ = s.readIndex;
    writeComponent_ = s.writeComponent % 3;
    readComponent_ = s.readComponent % 3;
    for (int i = 0; i < 3; ++i) latch_[i] = s.latch[i];
    readMode_ = s.readMode;
    setWidth(s.width);
}

void VgaDac::loadDefaultPalette() {
    // Entries 0-15: the sixteen text colours.
    static const Color kText[16] = {
        {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2a}, {0x00, 0x2a, 0x00}, {0x00, 0x2a, 0x2a},
        {0x2a, 0x00, 0x00}, {0x2a, 0x00, 0x2a}, {0x2a, 0x15, 0x00}, {0x2a, 0x2a, 0x2a},
        {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3f}, {0x15, 0x3f, 0x15}, {0x15, 0x3f, 0x3f},
        {0x3f, 0x15, 0x15}, {0x3f, 0x15, 0x3f}, {0x3f, 0x3f, 0x15}, {0x3f, 0x3f, 0x3f},
    };
    // Entries 16-31: a grey ramp.
    static const uint8_t kGrey[16] = {0x00, 0x05, 0x08, 0x0b, 0x0e, 0x11, 0x14, 0x18,
                                      0x1c, 0x20, 0x24, 0x28, 0x2d, 0x32, 0x38, 0x3f};
    // Entries 32-247: nine rings of 24 hues, three intensities by three
    // saturations; each ring is given by its five component levels.
    static const uint8_t kRings[9][5] = {
        {0x00, 0x10, 0x1f, 0x2f, 0x3f}, {0x1f, 0x27, 0x2f, 0x37, 0x3f}, {0x2d, 0x31, 0x36, 0x3a, 0x3f},
        {0x00, 0x07, 0x0e, 0x15, 0x1c}, {0x0e, 0x11, 0x15, 0x18, 0x1c}, {0x14, 0x16, 0x18, 0x1a, 0x1c},
        {0x00, 0x04, 0x08, 0x0c, 0x10}, {0x08, 0x0a, 0x0c, 0x0e, 0x10}, {0x0b, 0x0c, 0x0d, 0x0f, 0x10},
    };
    // Hue steps as level numbers of red, green, blue.
    static const uint8_t kHue[24][3] = {
        {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
        {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
        {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
    };
    for (int i = 0; i < 16; ++i) entries_[i] = kText[i];
    for (int i = 0; i < 16; ++i) entries_[16 + i] = {kGrey[i], kGrey[i], kGrey[i]};
    int index = 32;
    for (const auto& ring : kRings) {
        for (const auto& hue : kHue) entries_[index++] = {ring[hue[0]], ring[hue[1]], ring[hue[2]]};
    }
    for (; index < 256; ++index) entries_[index] = {0, 0, 0};
}

}  // namespace quorvan::emulated
