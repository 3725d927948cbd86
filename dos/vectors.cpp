// Interrupt vectors as a program sets and reads them (dos.h, go32.h): one
// table of handlers. Until a program sets its own, a vector holds a built-in
// handler that does nothing.
#include <array>
#include <cstdint>

#include "quorvan/dos/dos.h"
#include "quorvan/dos/go32.h"
#include "quorvan/dos/sys/segments.h"

namespace {

void builtInHandler() {}

std::array<__qv_dos_handler, 256> g_vectors = [] {
    std::array<__qv_dos_handler, 256> vectors{};
    vectors.fill(builtInHandler);
    return vectors;
}();

__qv_dos_handler handlerOf(const _go32_dpmi_seginfo* info) {
    return reinterpret_cast<__qv_dos_handler>(static_cast<uintptr_t>(info->pm_offset));
}

}  // namespace

extern "C" {

__qv_dos_handler _dos_getvect(unsigned vector) { return g_vectors[vector & 0xFF]; }
void _dos_setvect(unsigned vector, __qv_dos_handler handler) { g_vectors[vector & 0xFF] = handler ? handler : builtInHandler; }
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

int _go32_dpmi_chain_protected_mode_interrupt_vector(int vector, _go32_dpmi_seginfo* info) {
    return _go32_dpmi_set_protected_mode_interrupt_vector(vector, info);
}

int _go32_dpmi_lock_code(void*, unsigned long) { return 0; }
int _go32_dpmi_lock_data(void*, unsigned long) { return 0; }

}  // extern "C"
