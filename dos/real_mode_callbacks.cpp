// Real-mode callbacks as DOS programs make them for the mouse driver's event
// handler (int 33h 0Ch and 14h): the 32-bit extender's
// _go32_dpmi_allocate_real_mode_callback_* and DPMI 0303h, and the 32-bit
// compiler's way, a protected-mode far pointer to the handler in ES:EDX.
// Each becomes one of the machine's callbacks (qv_machine_allocate_callback),
// which the driver calls at a safe point.
#include <array>
#include <cstdint>

#include "dos/dos_machine.h"
#include "quorvan/dos/dpmi.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/sys/segments.h"

namespace quorvan::dos {

namespace {

using RegistersHandler = void (*)(_go32_dpmi_registers*);
using PlainHandler = void (*)();
// The 32-bit compiler's handler takes the registers as its arguments, in
// the order of its calling convention for them: EAX, EBX, ECX, EDX, ESI, EDI.
using ArgumentsHandler = void (*)(int, int, int, int, int, int);

struct Callback {
    uint64_t generation = 0;  // the machine it was made on; 0: free
    uint32_t address = 0;     // segment << 16 | offset
    RegistersHandler withRegisters = nullptr;
    PlainHandler plain = nullptr;
    ArgumentsHandler withArguments = nullptr;
    __dpmi_regs* regs = nullptr;
};
std::array<Callback, 32> g_callbacks;

void toStructure(const QV_REGS& from, __dpmi_regs& to) {
    to = {};
    to.d.eax = from.x.eax;
    to.d.ebx = from.x.ebx;
    to.d.ecx = from.x.ecx;
    to.d.edx = from.x.edx;
    to.d.esi = from.x.esi;
    to.d.edi = from.x.edi;
    to.x.es = from.x.es;
    to.x.ds = from.x.ds;
    to.x.flags = static_cast<unsigned short>(from.x.flags);
}

void run(QV_REGS* regs, void* context) {
    // A copy: the handler may free its callback, or make another there.
    const Callback callback = *static_cast<const Callback*>(context);
    if (callback.withArguments) {
        auto word = [](uint32_t value) { return static_cast<int>(value & 0xFFFF); };
        callback.withArguments(word(regs->x.eax), word(regs->x.ebx), word(regs->x.ecx), word(regs->x.edx),
                               word(regs->x.esi), word(regs->x.edi));
        return;
    }
    if (callback.regs) toStructure(*regs, *callback.regs);
    if (callback.withRegisters) callback.withRegisters(callback.regs);
    if (callback.plain) callback.plain();
}

// A free record made on this machine, its callback allocated; null when
// none is left.
Callback* make(Callback prototype) {
    const uint64_t generation = qv_machine_generation();
    for (Callback& slot : g_callbacks) {
        if (slot.generation == generation) continue;
        slot = prototype;
        slot.generation = generation;
        slot.address = qv_machine_allocate_callback(&run, &slot);
        if (slot.address == 0) {
            slot = {};
            return nullptr;
        }
        return &slot;
    }
    return nullptr;
}

Callback* find(uint32_t address) {
    const uint64_t generation = qv_machine_generation();
    for (Callback& slot : g_callbacks) {
        if (slot.generation == generation && slot.address == address) return &slot;
    }
    return nullptr;
}

void release(uint32_t address) {
    if (Callback* slot = find(address)) {
        qv_machine_free_callback(address);
        *slot = {};
    }
}

// A code address from the 32 bits of offset a program can pass in EDX. In a
// 64-bit build that is the address's low half: the program's code and this
// library, linked into it, lie within 2 GB of each other, so the nearest
// address with that low half is the one.
uintptr_t codeAddress(uint32_t offset) {
    if (sizeof(uintptr_t) == 4) return offset;
    const uint64_t anchor = reinterpret_cast<uintptr_t>(&codeAddress);
    constexpr uint64_t kHalf = uint64_t{1} << 31, kWhole = uint64_t{1} << 32;
    uint64_t address = (anchor & ~(kWhole - 1)) | offset;
    if (address > anchor && address - anchor > kHalf) address -= kWhole;
    if (address < anchor && anchor - address > kHalf) address += kWhole;
    return static_cast<uintptr_t>(address);
}

uint16_t low(uint32_t value) { return static_cast<uint16_t>(value); }

}  // namespace

namespace {
bool programSelector(uint16_t es) { return es != 0 && (es == _my_cs() || es == _my_ds()); }
}  // namespace

// 0Ch with the program's handler, and every 14h, whose old handler may be
// one.
bool programMouseHandler(const QV_REGS& r) {
    const uint16_t function = low(r.x.eax);
    return (function == 0x000C && programSelector(r.x.es)) || function == 0x0014;
}

// ES:EDX the program's handler: the driver gets a callback's real-mode
// address for it, and 14h's old handler comes back as the program gave it.
void mouseHandlerCall(QV_REGS& r) {
    const uint16_t es = r.x.es;
    const uint32_t edx = r.x.edx;
    const auto handler = reinterpret_cast<ArgumentsHandler>(codeAddress(r.x.edx));
    uint32_t address = uint32_t{r.x.es} << 16 | low(r.x.edx);  // a real-mode address as it is
    if (programSelector(r.x.es)) {
        address = 0;
        for (const Callback& slot : g_callbacks) {
            if (slot.generation == qv_machine_generation() && slot.withArguments == handler) address = slot.address;
        }
        if (address == 0 && r.x.edx != 0) {
            Callback prototype;
            prototype.withArguments = handler;
            if (const Callback* made = make(prototype)) address = made->address;
        }
    }
    r.x.es = static_cast<uint16_t>(address >> 16);
    r.x.edx = (r.x.edx & 0xFFFF0000u) | (address & 0xFFFF);
    const uint16_t function = low(r.x.eax);
    qv_machine_int86(0x33, &r);
    if (function == 0x000C) {
        r.x.es = es;
        r.x.edx = edx;
        return;
    }
    const uint32_t old = uint32_t{r.x.es} << 16 | low(r.x.edx);
    if (const Callback* slot = find(old); slot && slot->withArguments) {
        r.x.es = _my_cs();
        r.x.edx = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(slot->withArguments));
    }
}

}  // namespace quorvan::dos

using quorvan::dos::Callback;

extern "C" {

int __dpmi_allocate_real_mode_callback(void (*handler)(void), __dpmi_regs* regs, __dpmi_raddr* ret) {
    Callback prototype;
    prototype.plain = handler;
    prototype.regs = regs;
    const Callback* made = handler ? quorvan::dos::make(prototype) : nullptr;
    if (!made) {
        __dpmi_error = 0x8015;  // callback unavailable
        return -1;
    }
    ret->segment = static_cast<unsigned short>(made->address >> 16);
    ret->offset16 = static_cast<unsigned short>(made->address);
    return 0;
}

int __dpmi_free_real_mode_callback(__dpmi_raddr* addr) {
    quorvan::dos::release(uint32_t{addr->segment} << 16 | addr->offset16);
    return 0;
}

int _go32_dpmi_allocate_real_mode_callback_retf(_go32_dpmi_seginfo* info, _go32_dpmi_registers* regs) {
    Callback prototype;
    prototype.withRegisters = reinterpret_cast<quorvan::dos::RegistersHandler>(static_cast<uintptr_t>(info->pm_offset));
    prototype.regs = regs;
    const Callback* made = prototype.withRegisters ? quorvan::dos::make(prototype) : nullptr;
    if (!made) {
        __dpmi_error = 0x8015;
        return 0x8015;
    }
    info->rm_segment = static_cast<unsigned short>(made->address >> 16);
    info->rm_offset = static_cast<unsigned short>(made->address);
    return 0;
}

int _go32_dpmi_allocate_real_mode_callback_iret(_go32_dpmi_seginfo* info, _go32_dpmi_registers* regs) {
    return _go32_dpmi_allocate_real_mode_callback_retf(info, regs);
}

int _go32_dpmi_free_real_mode_callback(_go32_dpmi_seginfo* info) {
    quorvan::dos::release(uint32_t{info->rm_segment} << 16 | info->rm_offset);
    return 0;
}

}  // extern "C"
