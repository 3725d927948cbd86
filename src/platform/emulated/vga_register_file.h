// The shape the VGA's indexed controllers share: an index register, a file
// of `Count` data registers behind one data port, and the state the video
// BIOS saves and restores. The index keeps the bits `IndexMask` gives it;
// an index past the file reads FFh and takes no writes, as on the VGA, whose
// undecoded data registers float high.
#pragma once

#include <array>
#include <cstdint>

namespace quorvan::emulated {

template <uint8_t Count, uint8_t IndexMask>
class VgaRegisterFile {
public:
    static constexpr uint8_t kRegisterCount = Count;
    using Registers = std::array<uint8_t, Count>;

    uint8_t index() const { return index_; }
    uint8_t reg(uint8_t index) const { return index < Count ? regs_[index] : 0xFF; }
    // Loads the whole register file (a BIOS mode's parameter table).
    void load(const Registers& regs) { regs_ = regs; }

    // The register file and the index, for the video BIOS's state save.
    struct State {
        Registers regs;
        uint8_t index;
    };
    State state() const { return {regs_, index_}; }
    void restore(const State& s) {
        regs_ = s.regs;
        index_ = s.index & IndexMask;
    }

protected:
    VgaRegisterFile() = default;
    explicit VgaRegisterFile(const Registers& powerOn) : regs_(powerOn) {}

    void writeIndex(uint8_t value) { index_ = value & IndexMask; }
    void writeData(uint8_t value) {
        if (index_ < Count) regs_[index_] = value;
    }
    uint8_t readData() const { return reg(index_); }

    Registers regs_{};
    uint8_t index_ = 0;
};

}  // namespace quorvan::emulated
