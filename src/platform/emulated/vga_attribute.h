// VGA attribute controller: one port (3C0h) for both index and data, told
// apart by a flip-flop that every read of Input Status Register 1 (3DAh)
// resets to "index"; data is read back at 3C1h.
#pragma once

#include <array>
#include <cstdint>

namespace quorvan::emulated {

class VgaAttributeController {
public:
    static constexpr uint8_t kRegisterCount = 0x15;

    // 3C0h: an index (bits 0-4, bit 5 Palette Address Source) or, on the
    // second write, the data for that index.
    void write_p3c0(uint8_t value);
    // 3C0h read: the index register with bit 5.
    uint8_t read_p3c0() const { return index_; }
    // 3C1h: the data of the selected register.
    uint8_t read_p3c1() const;
    // What a read of 3DAh does to the controller.
    void resetFlipFlop() { expectingData_ = false; }

    bool expectingData() const { return expectingData_; }

    // The registers, the index and the flip-flop, for the video BIOS's state
    // save.
    struct State {
        std::array<uint8_t, kRegisterCount> regs;
        uint8_t index;
        bool expectingData;
    };
    State state() const { return {regs_, index_, expectingData_}; }
    void restore(const State& s) {
        regs_ = s.regs;
        index_ = s.index & 0x3F;
        expectingData_ = s.expectingData;
    }
    // Loads every register (a BIOS mode's parameter table).
    void load(const std::array<uint8_t, kRegisterCount>& regs) { regs_ = regs; }
    uint8_t reg(uint8_t index) const { return index < kRegisterCount ? regs_[index] : 0; }
    void setReg(uint8_t index, uint8_t value) {
        if (index < kRegisterCount) regs_[index] = value;
    }

private:
    std::array<uint8_t, kRegisterCount> regs_{};
    uint8_t index_ = 0x20;
    bool expectingData_ = false;
};

}  // namespace quorvan::emulated
