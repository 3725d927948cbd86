/*
 * dpmi.h - the DOS Protected Mode Interface calls of the 32-bit DOS extender
 * with the GNU compiler, over the emulated PC's DPMI host. Every function
 * returns -1 on failure (with the host's error code in __dpmi_error) and 0
 * or the value named on success.
 */
#ifndef QUORVAN_DOS_DPMI_H
#define QUORVAN_DOS_DPMI_H

#ifdef __cplusplus
extern "C" {
#endif

extern unsigned short __dpmi_error;

/* The real-mode call structure of DPMI 0300h, byte for byte (50 bytes). */
typedef union {
    struct {
        unsigned int edi, esi, ebp, res, ebx, edx, ecx, eax;
    } d;
    struct {
        unsigned short di, di_hi, si, si_hi, bp, bp_hi, res, res_hi;
        unsigned short bx, bx_hi, dx, dx_hi, cx, cx_hi, ax, ax_hi;
        unsigned short flags, es, ds, fs, gs, ip, cs, sp, ss;
    } x;
    struct {
        unsigned char edi[4], esi[4], ebp[4], res[4];
        unsigned char bl, bh, ebx_b2, ebx_b3, dl, dh, edx_b2, edx_b3;
        unsigned char cl, ch, ecx_b2, ecx_b3, al, ah, eax_b2, eax_b3;
    } h;
} __attribute__((packed)) __dpmi_regs;

/* A real-mode segment:offset. */
typedef struct {
    unsigned short offset16;
    unsigned short segment;
} __dpmi_raddr;

/* Memory of 0800h (physical address mapping) and 0600h (locking). */
typedef struct {
    unsigned long handle;
    unsigned long size;    /* bytes */
    unsigned long address; /* physical address in, linear address out */
} __dpmi_meminfo;

/* 0500h: the host's memory, in bytes and pages; fields it cannot tell are
 * 0xFFFFFFFF. */
typedef struct {
    unsigned long largest_available_free_block_in_bytes;
    unsigned long maximum_unlocked_page_allocation_in_pages;
    unsigned long maximum_locked_page_allocation_in_pages;
    unsigned long linear_address_space_size_in_pages;
    unsigned long total_number_of_unlocked_pages;
    unsigned long total_number_of_free_pages;
    unsigned long total_number_of_physical_pages;
    unsigned long free_linear_address_space_in_pages;
    unsigned long size_of_paging_file_partition_in_pages;
    unsigned long reserved[3];
} __dpmi_free_mem_info;

/* 0300h: real-mode interrupt `vector` with `regs` (SS:SP 0: the host's
 * stack); __dpmi_int is the same call. */
int __dpmi_int(int vector, __dpmi_regs *regs);
int __dpmi_simulate_real_mode_interrupt(int vector, __dpmi_regs *regs);

/* 0100h: returns the block's real-mode segment and puts its selector in
 * *selector; on failure *selector gets the largest block in paragraphs. */
int __dpmi_allocate_dos_memory(int paragraphs, int *selector);
int __dpmi_free_dos_memory(int selector);                                     /* 0101h */
int __dpmi_resize_dos_memory(int selector, int paragraphs, int *largest);     /* 0102h */

int __dpmi_physical_address_mapping(__dpmi_meminfo *info);                    /* 0800h */
int __dpmi_free_physical_address_mapping(__dpmi_meminfo *info);               /* 0801h */
int __dpmi_lock_linear_region(__dpmi_meminfo *info);                          /* 0600h */
int __dpmi_unlock_linear_region(__dpmi_meminfo *info);                        /* 0601h */
int __dpmi_get_free_memory_information(__dpmi_free_mem_info *info);           /* 0500h */

/* 0303h: a real-mode address (*ret) that a driver calls (int 33h 0Ch's
 * ES:DX): each call fills *regs with the registers of the call and then
 * calls `handler`, on the program's thread at a safe point. Up to 32
 * callbacks at once. */
int __dpmi_allocate_real_mode_callback(void (*handler)(void), __dpmi_regs *regs, __dpmi_raddr *ret);
int __dpmi_free_real_mode_callback(__dpmi_raddr *addr);                       /* 0304h */

int __dpmi_allocate_ldt_descriptors(int count);                               /* 0000h: the first selector */
int __dpmi_free_ldt_descriptor(int selector);                                 /* 0001h */
int __dpmi_get_segment_base_address(int selector, unsigned long *address);    /* 0006h */
int __dpmi_set_segment_base_address(int selector, unsigned long address);     /* 0007h */
int __dpmi_set_segment_limit(int selector, unsigned long limit);              /* 0008h */

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_DOS_DPMI_H */
