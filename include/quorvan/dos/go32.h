/*
 * go32.h - the 32-bit DOS extender's view of DOS memory: the transfer buffer
 * in conventional memory (__tb, a linear address below 1 MB, __tb_size
 * bytes), the selector of all linear memory (_dos_ds), and protected-mode
 * interrupt vectors.
 */
#ifndef QUORVAN_DOS_GO32_H
#define QUORVAN_DOS_GO32_H

#include "dpmi.h"

#ifdef __cplusplus
extern "C" {
#endif

unsigned long __qv_dos_transfer_buffer(void);
unsigned long __qv_dos_transfer_buffer_size(void);
unsigned short __qv_dos_linear_selector(void);

#define __tb __qv_dos_transfer_buffer()
#define __tb_size __qv_dos_transfer_buffer_size()
#define _dos_ds __qv_dos_linear_selector()

/* A protected-mode handler (pm_selector:pm_offset, the offset being the
 * function's address) or a real-mode one (rm_segment:rm_offset); size is
 * the length of conventional memory for the allocation calls. */
typedef struct {
    unsigned long size;
    unsigned long pm_offset;
    unsigned short pm_selector;
    unsigned short rm_offset;
    unsigned short rm_segment;
} _go32_dpmi_seginfo;

/* The program's code and data selectors, as sys/segments.h's _my_cs() and
 * _my_ds() give them. */
unsigned short _go32_my_cs(void);
unsigned short _go32_my_ds(void);

int _go32_dpmi_get_protected_mode_interrupt_vector(int vector, _go32_dpmi_seginfo *info);
int _go32_dpmi_set_protected_mode_interrupt_vector(int vector, _go32_dpmi_seginfo *info);
int _go32_dpmi_allocate_iret_wrapper(_go32_dpmi_seginfo *info);
int _go32_dpmi_free_iret_wrapper(_go32_dpmi_seginfo *info);
int _go32_dpmi_chain_protected_mode_interrupt_vector(int vector, _go32_dpmi_seginfo *info);
/* Real-mode callbacks: pm_offset is the address of a function
 * void handler(_go32_dpmi_registers *r); the call gives back rm_segment and
 * rm_offset, the real-mode address a driver calls (int 33h 0Ch's ES:DX).
 * Each call fills *regs (the structure given here) with the registers of the
 * call and passes it to the handler, on the program's thread at a safe
 * point. The retf and iret forms are alike: the return is the host's. */
typedef __dpmi_regs _go32_dpmi_registers;
int _go32_dpmi_allocate_real_mode_callback_retf(_go32_dpmi_seginfo *info, _go32_dpmi_registers *regs);
int _go32_dpmi_allocate_real_mode_callback_iret(_go32_dpmi_seginfo *info, _go32_dpmi_registers *regs);
int _go32_dpmi_free_real_mode_callback(_go32_dpmi_seginfo *info);
/* Nothing is ever paged out here: these succeed and do nothing. */
int _go32_dpmi_lock_code(void *address, unsigned long size);
int _go32_dpmi_lock_data(void *address, unsigned long size);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_GO32_H */
