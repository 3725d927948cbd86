// int86, int386 and their x forms, intdos, segread: the one register union
// of dos.h and i86.h in and out of the machine's interrupt call.
#include <cstdint>
#include <cstring>

#include "dos/dos_machine.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/dpmi.h"
#include "quorvan/dos/sys/segments.h"

namespace {

QV_REGS toMachine(const union REGS& in) {
    QV_REGS r{};
    r.x.eax = in.x.eax;
    r.x.ebx = in.x.ebx;
    r.x.ecx = in.x.ecx;
    r.x.edx = in.x.edx;
    r.x.esi = in.x.esi;
    r.x.edi = in.x.edi;
    r.x.flags = in.x.eflags;
    return r;
}

// The ebp slot and the upper half of the flags word are the program's own:
// copied through unchanged (out may differ from in).
int fromMachine(const QV_REGS& r, const union REGS& in, union REGS* out) {
    const unsigned int ebp = in.x.ebp;
    out->x.eax = r.x.eax;
    out->x.ebx = r.x.ebx;
    out->x.ecx = r.x.ecx;
    out->x.edx = r.x.edx;
    out->x.esi = r.x.esi;
    out->x.edi = r.x.edi;
    out->x.ebp = ebp;
    out->x.eflags = r.x.flags;
    out->x.cflag = r.x.flags & 1;
    return static_cast<int>(out->x.eax);
}

// DPMI 0300h-0302h with the call structure in the program's own memory
// (ES = _my_ds(), EDI its pointer): the host reaches only linear memory, so
// the structure goes through a conventional-memory block and back, as a DOS
// extender copies it.
bool callStructureInProgram(int vector, const QV_REGS& r) {
    const uint16_t function = static_cast<uint16_t>(r.x.eax);
    return vector == 0x31 && function >= 0x0300 && function <= 0x0302 && r.x.es == _my_ds() && r.x.es != 0;
}

void interruptWithCopiedStructure(QV_REGS& r) {
    const uint16_t block = quorvan::dos::callBlock();
    auto* structure = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(r.x.edi));
    uint8_t* copy = block ? quorvan::dos::farAddress(block, 0, quorvan::dos::kCallStructureSize) : nullptr;
    if (!copy) {
        qv_machine_int86(0x31, &r);
        return;
    }
    const uint32_t edi = r.x.edi;
    const uint16_t es = r.x.es;
    std::memcpy(copy, structure, quorvan::dos::kCallStructureSize);
    r.x.es = block;
    r.x.edi = 0;
    qv_machine_int86(0x31, &r);
    std::memcpy(structure, copy, quorvan::dos::kCallStructureSize);
    r.x.es = es;
    r.x.edi = edi;
}

// DPMI 0300h-0302h for interrupt 21h: DOS is the layer's own, not the
// machine's, so the structure goes to it here.
bool realModeDos(int vector, const QV_REGS& r) {
    const uint16_t function = static_cast<uint16_t>(r.x.eax);
    return vector == 0x31 && function >= 0x0300 && function <= 0x0302 && static_cast<uint8_t>(r.x.ebx) == 0x21;
}

void realModeDosCall(QV_REGS& r) {
    const bool program = r.x.es == _my_ds() && r.x.es != 0;
    uint8_t* structure = program ? reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(r.x.edi))
                                 : quorvan::dos::farAddress(r.x.es, r.x.edi, quorvan::dos::kCallStructureSize);
    __dpmi_regs call;
    std::memcpy(&call, structure, sizeof call);
    __dpmi_int(0x21, &call);
    std::memcpy(structure, &call, sizeof call);
    r.x.flags &= ~1u;
}

int call(int vector, union REGS* in, union REGS* out, struct SREGS* segments) {
    QV_REGS r = toMachine(*in);
    // Without segment registers of its own, a call has the program's: a
    // flat program's ES and DS are its data selector.
    r.x.es = r.x.ds = _my_ds();
    if (segments) {
        r.x.es = segments->es;
        r.x.ds = segments->ds;
    }
    if (realModeDos(vector, r)) {
        realModeDosCall(r);
    } else if (callStructureInProgram(vector, r)) {
        interruptWithCopiedStructure(r);
    } else if (vector == 0x33 && quorvan::dos::programMouseHandler(r)) {
        quorvan::dos::mouseHandlerCall(r);
    } else if (vector == 0x21) {
        quorvan::dos::dosInterrupt(r);
    } else {
        qv_machine_int86(vector, &r);
    }
    if (segments) {
        segments->es = r.x.es;
        segments->ds = r.x.ds;
    }
    return fromMachine(r, *in, out);
}

}  // namespace

extern "C" {

int int386(int vector, union REGS* in, union REGS* out) { return call(vector, in, out, nullptr); }
int int386x(int vector, union REGS* in, union REGS* out, struct SREGS* segments) {
    return call(vector, in, out, segments);
}
int int86(int vector, union REGS* in, union REGS* out) { return call(vector, in, out, nullptr); }
int int86x(int vector, union REGS* in, union REGS* out, struct SREGS* segments) {
    return call(vector, in, out, segments);
}
int intdos(union REGS* in, union REGS* out) { return call(0x21, in, out, nullptr); }
int intdosx(union REGS* in, union REGS* out, struct SREGS* segments) { return call(0x21, in, out, segments); }

void segread(struct SREGS* segments) {
    segments->ds = segments->es = segments->ss = _my_ds();
    segments->cs = _my_cs();
    segments->fs = segments->gs = 0;
}

}  // extern "C"
