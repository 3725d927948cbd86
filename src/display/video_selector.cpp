// The selector that all drawing goes to.
#include "frame/library_state.h"
#include "frame/runtime.h"
#include "platform/platform.h"
#include "quorvan.h"

using namespace quorvan;

extern "C" {

uint16_t CREATEVSEG(void) {
    LibraryState& s = state();
    Platform& pc = platform();
    s.videoSelector = pc.allocSelector(0);
    s.linearBase = s.physBase;
    // 32-bit product of the two signed 16-bit sizes.
    uint32_t size = static_cast<uint32_t>(int32_t{s.logicalWidth} * int32_t{s.logicalHeight});
    pc.disableInterrupts();
    bool carry = false;
    s.linearBase = pc.dpmiMapPhysicalAddress(s.linearBase, size, carry);
    if (pc.setSelectorBase(s.videoSelector, s.linearBase) == 0) runtime::write("\a");
    pc.dpmiSetSegmentLimit(s.videoSelector, size);  // the size itself, not size - 1
    pc.enableInterrupts();
    s.videoSize = size;
    return s.videoSelector;
}

void SETVSEG(uint16_t selector) { state().videoSelector = selector; }

uint16_t GETVSEG(void) { return state().videoSelector; }

}  // extern "C"
