/*
 * Carries a protected-mode client's interrupts, port accesses and linear addresses into the
 * emulated machine. An interrupt goes to the protected-mode handler if the vector has one,
 * otherwise to the real-mode handler through a register block copied in and back. Vectors and
 * ports the machine lacks end in its notices.
 */
#include "platform/emulated/client_interface.h"

#include "platform/emulated/emulated_pc.h"

namespace quorvan::emulated {

bool clientInterrupt(EmulatedPc& pc, int vector, ClientRegs& regs) {
    if (vector < 0 || vector > 0xFF) return false;
    auto number = static_cast<uint8_t>(vector);
    // A named object, so it lasts until the function returns and covers either kind of handler.
    VgaWindowTrap::PlainWhileServing plain(pc.windowTrap());
    const InterruptVectors& vectors = pc.vectors();
    if (vectors.hasProtectedMode(number)) {
        pc.poll();
        vectors.protectedMode(number, regs);
        return true;
    }
    if (!vectors.hasRealMode(number)) {
        pc.notices().vector(number);
        return false;
    }
    RealModeCallRegs call{};
    call.eax = regs.eax;
    call.ebx = regs.ebx;
    call.ecx = regs.ecx;
    call.edx = regs.edx;
    call.esi = regs.esi;
    call.edi = regs.edi;
    call.es = regs.es;
    call.ds = regs.ds;
    call.flags = regs.flags;
    pc.realModeInterrupt(number, call);
    regs.eax = call.eax;
    regs.ebx = call.ebx;
    regs.ecx = call.ecx;
    regs.edx = call.edx;
    regs.esi = call.esi;
    regs.edi = call.edi;
    regs.es = call.es;
    regs.ds = call.ds;
    regs.flags = call.flags;
    return true;
}

uint8_t clientInPort(EmulatedPc& pc, uint16_t port) {
    if (!pc.hasPort(port)) {
        pc.notices().port(port);
        return 0xFF;
    }
    return pc.inPort(port);
}

void clientOutPort(EmulatedPc& pc, uint16_t port, uint8_t value) {
    if (!pc.hasPort(port)) {
        pc.notices().port(port);
        return;
    }
    pc.outPort(port, value);
}

uint8_t* clientLinear(EmulatedPc& pc, uint32_t linear, uint32_t size) {
    // Refused up front, because an empty span would pass the size comparison below.
    if (size == 0) return nullptr;
    std::span<uint8_t> memory = pc.dpmi().resolveLinear(linear, size);
    return memory.size() == size ? memory.data() : nullptr;
}

}  // namespace quorvan::emulated
