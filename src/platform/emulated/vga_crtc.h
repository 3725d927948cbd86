// VGA CRT controller: index register (3D4h, or 3B4h in mono modes) and the
// register file behind the data port (3D5h / 3B5h).
#pragma once

#include <array>
#include <cstdint>

namespace quorvan::emulated {

class VgaCrtc {
public:
    static constexpr uint8_t kOverflow = 0x07;       // Overflow Register (Index 07h), bit 4: LC bit 8
    static constexpr uint8_t kMaxScanLine = 0x09;    // Maximum Scan Line Register (Index 09h), bit 6: LC bit 9
    static constexpr uint8_t kLineCompare = 0x18;    // Line Compare Register (Index 18h)
    static constexpr uint8_t kRegisterCount = 0x19;

    void write_p3d4(uint8_t value) { index_ = value & 0x1f; }
    uint8_t read_p3d4() const { return index_; }
    void write_p3d5(uint8_t value);
    uint8_t read_p3d5() const;

    // Loads the register values of a mode; `maxScanLine` is register 09h.
    void loadMode(uint8_t overflow, uint8_t maxScanLine);
    // Loads the whole register file (a BIOS mode's parameter table).
    void load(const std::array<uint8_t, kRegisterCount>& regs) { regs_ = regs; }

    uint8_t reg(uint8_t index) const { return index < kRegisterCount ? regs_[index] : 0xff; }

    // The register file and the index, for the video BIOS's state save.
    struct State {
        std::array<uint8_t, kRegisterCount> regs;
        uint8_t index;
    };
    State state() const { return {regs_, index_}; }
    void restore(const State& s) {
        regs_ = s.regs;
        index_ = s.index & 0x1f;
    }
    // The 10-bit line compare value from registers 18h, 07h and 09h.
    uint16_t lineCompare() const;

private:
    std::array<uint8_t, kRegisterCount> regs_{};
    uint8_t index_ = 0;
};

}  // namespace quorvan::emulated
