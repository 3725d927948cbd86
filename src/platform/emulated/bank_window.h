// The 64 KB CPU window at A000h of the banked VBE modes: it shows the bank of
// video memory that 4F05h selected.
//
// The window is ordinary conventional memory that a program writes and reads
// directly, so it is kept as a copy: when a bank is selected its bytes are
// copied in, and at every bank switch, every picture and every mode set the
// window and video memory are made to agree again. A shadow of what the two
// last agreed on tells which side changed each byte: a byte written through
// the window goes to video memory, a byte written through the linear frame
// buffer comes into the window (where both changed, the window wins). This
// needs no memory mapping, so it works wherever the library builds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace quorvan::emulated {

class BankWindow {
public:
    static constexpr uint32_t kSize = 0x10000;  // 64 KB window, 64 KB granularity

    // `window`: the 64 KB at A000h; `video`: the adapter's video memory.
    BankWindow(uint8_t* window, std::span<uint8_t> video);

    // Starts showing bank `bank` in the window (a banked mode was set).
    void enable(uint32_t bank);
    // Makes both sides agree and stops mirroring (another kind of mode).
    void disable();
    bool enabled() const { return enabled_; }

    // The number of banks that video memory holds.
    uint32_t bankCount() const { return static_cast<uint32_t>(video_.size() / kSize); }
    uint32_t bank() const { return bank_; }
    // Makes both sides agree, then shows bank `bank`; false for a bank
    // beyond video memory (nothing changes then).
    bool select(uint32_t bank);

    // Makes the window and its bank of video memory agree.
    void sync();

private:
    void load();

    uint8_t* window_;
    std::span<uint8_t> video_;
    std::vector<uint8_t> shadow_;
    uint32_t bank_ = 0;
    bool enabled_ = false;
};

}  // namespace quorvan::emulated
