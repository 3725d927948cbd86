// The selector that all drawing goes to.
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "frame/runtime.h"
#include "platform/platform.h"
#include "quorvan.h"

using namespace quorvan;

extern "C" {

uint16_t CREATEVSEG(void) {
    QUORVAN_ENTRY_OR(0);
    LibraryState& s = state();
    Platform& pc = platform();
    const uint16_t selector = pc.allocSelector(0);
    s.linearBase = s.physBase;
    // 32-bit product of the two signed 16-bit sizes.
    uint32_t size = static_cast<uint32_t>(int32_t{s.logicalWidth} * int32_t{s.logicalHeight});
    pc.disableInterrupts();
    bool carry = false;
    s.linearBase = pc.dpmiMapPhysicalAddress(s.linearBase, size, carry);
    // A fresh selector starts at linear address 0. Without a mapping (no
    // frame-buffer address, an unknown mode, a size the adapter cannot
    // cover) or without its new base, a limit of the screen's size would lay
    // it over conventional memory: drawing goes to the null selector instead,
    // which has no memory behind it, until a mapping succeeds.
    bool mapped = !carry;
    if (mapped && pc.setSelectorBase(selector, s.linearBase) == 0) {
        runtime::write("\a");
        mapped = false;
    }
    if (mapped) pc.dpmiSetSegmentLimit(selector, size);  // the size itself, not size - 1
    pc.enableInterrupts();
    s.videoSize = size;
    s.videoSelector = mapped ? selector : 0;
    return s.videoSelector;
}

void SETVSEG(uint16_t selector) {
    QUORVAN_ENTRY();
    state().videoSelector = selector;
}

uint16_t GETVSEG(void) {
    QUORVAN_ENTRY_OR(0);
    return state().videoSelector;
}

}  // extern "C"
