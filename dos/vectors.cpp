// Interrupt vectors as a program sets and reads them (dos.h, go32.h): the
// machine's table of handlers (qv_machine_set_vector), which the timer and
// the keyboard call at safe points. Until a program sets its own, 08h and
// 09h hold the BIOS's handlers and the others one that returns at once.
#include <array>
#include <cstdint>
#include <utility>

#include "dos/dos_machine.h"
#include "quorvan/dos/dos.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/sys/segments.h"

namespace {

__qv_dos_handler handlerOf(const _go32_dpmi_seginfo* info) {
    return reinterpret_cast<__qv_dos_handler>(static_cast<uintptr_t>(info->pm_offset));
}

// A chained vector: the program's handler, then the one it replaced. One
// function per vector stands for the pair in the machine's table.
struct Chain {
    __qv_dos_handler first = nullptr;
    __qv_dos_handler then = nullptr;
};
std::array<Chain, 256> g_chains;

template <size_t Vector>
void chained() {
    const Chain chain = g_chains[Vector];
    if (chain.first) chain.first();
    if (chain.then) chain.then();
}

const auto kChained = []<size_t... Vectors>(std::index_sequence<Vectors...>) {
    return std::array<__qv_dos_handler, 256>{&chained<Vectors>...};
}(std::make_index_sequence<256>());

}  // namespace

namespace quorvan::dos {

// A second chain on the same vector replaces the first handler and keeps
// the original old one.
void chainHandler(unsigned vector, __qv_dos_handler handler, __qv_dos_handler old) {
    Chain& chain = g_chains[vector];
    if (old != kChained[vector]) chain.then = old;
    chain.first = handler;
    _dos_setvect(vector, kChained[vector]);
}

}  // namespace quorvan::dos

extern "C" {

__qv_dos_handler _dos_getvect(unsigned vector) {
    return reinterpret_cast<__qv_dos_handler>(qv_machine_get_vector(static_cast<int>(vector & 0xFF)));
}
void _dos_setvect(unsigned vector, __qv_dos_handler handler) {
    qv_machine_set_vector(static_cast<int>(vector & 0xFF), reinterpret_cast<QV_INTERRUPT_HANDLER>(handler));
}
__qv_dos_handler getvect(int vector) { return _dos_getvect(static_cast<unsigned>(vector)); }
void setvect(int vector, __qv_dos_handler handler) { _dos_setvect(static_cast<unsigned>(vector), handler); }
void _chain_intr(__qv_dos_handler handler) {
    if (handler) handler();
}

int _go32_dpmi_get_protected_mode_interrupt_vector(int vector, _go32_dpmi_seginfo* info) {
    info->pm_offset = static_cast<unsigned long>(reinterpret_cast<uintptr_t>(_dos_getvect(static_cast<unsigned>(vector))));
    info->pm_selector = _my_cs();
    return 0;
}

int _go32_dpmi_set_protected_mode_interrupt_vector(int vector, _go32_dpmi_seginfo* info) {
    _dos_setvect(static_cast<unsigned>(vector), handlerOf(info));
    return 0;
}

// Handlers are plain functions called at safe points: they need no wrapper.
int _go32_dpmi_allocate_iret_wrapper(_go32_dpmi_seginfo* info) {
    info->pm_selector = _my_cs();
    return 0;
}
int _go32_dpmi_free_iret_wrapper(_go32_dpmi_seginfo*) { return 0; }

// The new handler runs first, then the one it replaced, as the extender's
// chaining wrapper does.
int _go32_dpmi_chain_protected_mode_interrupt_vector(int vector, _go32_dpmi_seginfo* info) {
    const unsigned number = static_cast<unsigned>(vector) & 0xFF;
    quorvan::dos::chainHandler(number, handlerOf(info), _dos_getvect(number));
    info->pm_selector = _my_cs();
    return 0;
}

unsigned short _go32_my_cs(void) { return _my_cs(); }
unsigned short _go32_my_ds(void) { return _my_ds(); }

int _go32_dpmi_lock_code(void*, unsigned long) { return 0; }
int _go32_dpmi_lock_data(void*, unsigned long) { return 0; }

}  // extern "C"
