/*
 * Keeps host functions in a fixed array of slots, each known to callers by a far address that free
 * and call turn back into its slot through slotOf.
 */
#include "platform/emulated/real_mode_callbacks.h"

namespace quorvan::emulated {

int RealModeCallbacks::slotOf(uint32_t address) {
    const uint32_t offset = address & 0xFFFF;
    // Only the exact start of a paragraph counts: F800h:0020h is slot 2, F800h:0021h is none, and
    // F800h:0200h would be slot 32, one past the last.
    if (address >> 16 != kSegment || offset % 16 != 0 || offset / 16 >= kCount) return -1;
    return static_cast<int>(offset / 16);
}

uint32_t RealModeCallbacks::allocate(Function function) {
    if (!function) return 0;
    for (unsigned i = 0; i < kCount; ++i) {
        if (!slots_[i]) {
            slots_[i] = std::move(function);
            return uint32_t{kSegment} << 16 | i * 16;
        }
    }
    return 0;
}

bool RealModeCallbacks::free(uint32_t address) {
    const int slot = slotOf(address);
    if (slot < 0 || !slots_[slot]) return false;
    slots_[slot] = nullptr;
    return true;
}

bool RealModeCallbacks::call(uint32_t address, RealModeCallRegs& regs) const {
    const int slot = slotOf(address);
    if (slot < 0 || !slots_[slot]) return false;
    // A copy: the callback may free itself.
    const Function function = slots_[slot];
    function(regs);
    return true;
}

}  // namespace quorvan::emulated
