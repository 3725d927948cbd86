/*
 * quorvan/machine.h - the emulated PC behind the library, for hosts, tools
 * and tests: configure it, look inside it, and control it.
 *
 * The library starts on an emulated PC configured from the environment:
 *   QUORVAN_VBE        none, 1.2, 2.0 (default) or 3.0
 *   QUORVAN_BIOS_MODE  BIOS video mode at power-on: 0, 1, 2, 3 (default), 7
 *                      or 0x13, decimal or 0x hex
 *   QUORVAN_VRAM_MB    video memory in MiB, 1 to 256 (default 8)
 *   QUORVAN_HEAP_LIMIT bytes the run-time heap may hand out (default: no limit)
 *   QUORVAN_DPMI       lenient (default) or strict: a segment limit of 1 MB or
 *                      more whose low 12 bits are not all set is rounded up
 *                      to a whole page (lenient), or refused with error 8021h
 *                      as DPMI 0.9 hosts do (strict)
 * qv_machine_restart() starts the library afresh on a machine of your own.
 *
 * All functions act on the current machine. They return 0 (or NULL) when the
 * library runs on a platform other than the emulated PC.
 *
 * Threads: like the entry points of quorvan.h, these belong to the thread
 * that started the library, and a call from another thread ends the program
 * with one line on standard error (exit code 70). The exceptions, marked
 * "Any thread" below, are the calls a program may reasonably make from
 * elsewhere: qv_machine_record, qv_machine_save_png, qv_machine_open_window,
 * qv_machine_key_event, qv_machine_mouse_event, qv_machine_push_key and
 * qv_machine_press_ctrl_break (and the two configuration readers, which touch
 * no machine). From another thread such a call is carried out by the
 * library's thread at its next call into the library (any drawing call, a
 * wait for retrace, a port or an interrupt): the input calls return at once,
 * the others wait for it and then return its result (qv_machine_save_png
 * writes the file on the calling thread from a copy of the picture). So a
 * thread that asks must not be one that the library's thread waits for
 * (joins) meanwhile. When the library's thread takes no more requests (the
 * program ends) the call returns 0 with one line on standard error.
 */
#ifndef QUORVAN_MACHINE_H
#define QUORVAN_MACHINE_H

#include <stddef.h>
#include <stdint.h>

#include "quorvan.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct QV_MACHINE_CONFIG {
    uint16_t vbe_version;      /* 0 = no VBE, 0x0102, 0x0200, 0x0300 */
    uint8_t bios_mode;         /* BIOS video mode at power-on */
    uint32_t video_memory_mb;  /* 1 to 256 */
    uint8_t heap_limited;      /* non-zero: heap_limit applies */
    uint32_t heap_limit;       /* bytes */
    uint8_t echo_console;      /* non-zero: console bytes also go to stdout */
    uint8_t strict_dpmi;       /* non-zero: DPMI 0.9 rules for segment limits */
} QV_MACHINE_CONFIG;

/* The built-in defaults (VBE 2.0, mode 3, 8 MiB, no heap limit, echo on,
 * lenient DPMI). Any thread. */
QV_API void qv_machine_default_config(QV_MACHINE_CONFIG *config);
/* The defaults with the environment variables applied; an invalid value gets
 * one line on standard error and the default is kept. Any thread. */
QV_API void qv_machine_config_from_env(QV_MACHINE_CONFIG *config);
/* Builds a new emulated PC and starts the library on it as right after
 * loading: state zeroed, start-up run. Pointers into the old machine
 * (GETMODEINFO blocks, selectors) are no longer valid. Returns 0 for a
 * configuration out of range. The library's thread only, which stays its
 * owner. */
QV_API int qv_machine_restart(const QV_MACHINE_CONFIG *config);
/* The configuration of the current machine. */
QV_API int qv_machine_get_config(QV_MACHINE_CONFIG *config);

/* Video memory (the linear frame buffer at physical E0000000h). In a banked
 * VBE mode the A000h window and video memory are made to agree first. */
QV_API uint8_t *qv_machine_video_memory(uint32_t *size);
/* DAC entry `index` as three components as the DAC holds them: 6-bit, or
 * 8-bit after VBE 4F08h switched the DAC to 8 bits. */
QV_API int qv_machine_dac_entry(uint8_t index, uint8_t rgb[3]);
/* CRT controller register `index` (0 to 18h). */
QV_API uint8_t qv_machine_crtc_register(uint8_t index);

/* What the adapter shows. In a VBE mode, bios_mode is 13h and the BIOS data
 * area says so too, so that nobody takes the screen for text. */
typedef struct QV_DISPLAY_STATE {
    uint8_t graphics;        /* 0 text, 1 BIOS mode 13h, 2 VBE mode, 3 another
                                BIOS graphics mode (04h-06h, 0Dh-12h) */
    uint8_t bios_mode;       /* the BIOS data area's mode byte */
    uint16_t vbe_mode;       /* set VBE mode with bits 14 and 15, or 0 */
    uint16_t width, height;  /* pixels of the picture (BIOS graphics modes: as
                                the VGA's registers make it) */
    uint32_t bytes_per_line; /* scan-line length in video memory */
    uint32_t start_x, start_y;
    uint16_t line_compare;   /* 10-bit split line */
} QV_DISPLAY_STATE;
QV_API int qv_machine_display(QV_DISPLAY_STATE *display);

/* Text screen: the character and attribute at (row, column) of page 0, and
 * the cursor. */
QV_API int qv_machine_text_cell(int row, int column, uint8_t *character, uint8_t *attribute);
QV_API int qv_machine_text_cursor(int *row, int *column);

/* Every byte the library has written to the console since power-on. Copies
 * up to `capacity` bytes and returns the total count. */
QV_API size_t qv_machine_console_output(uint8_t *buffer, size_t capacity);

/* Presses Ctrl-Break: a break becomes pending once the library has started.
 * Any thread. */
QV_API void qv_machine_press_ctrl_break(void);
/* Puts a key word into the BIOS keyboard buffer (any thread); and whether it
 * is empty. */
QV_API void qv_machine_push_key(uint16_t key);
QV_API int qv_machine_keyboard_empty(void);

/* A selector that covers exactly `size` bytes of client memory from `memory`,
 * for SETVSEG (for example a back buffer). 0 when none can be made. The
 * memory must stay valid while the selector is used. */
QV_API uint16_t qv_machine_client_selector(void *memory, uint32_t size);
/* Base and limit of a selector; 0 for a selector that is not allocated. */
QV_API int qv_machine_selector_info(uint16_t selector, uint32_t *base, uint32_t *limit);
/* Number of bytes a selector resolves to: the memory that its base and limit
 * cover, cut where that memory ends. */
QV_API uint32_t qv_machine_selector_size(uint16_t selector);

/* The picture the monitor shows: width x height pixels, 8-bit RGB each.
 * Pass NULL to learn the size; returns 0 when `capacity` is too small. */
QV_API int qv_machine_picture(uint8_t *rgb, size_t capacity, uint16_t *width, uint16_t *height);
/* The same picture as XRGB8888 (0x00RRGGBB per pixel), for programs that show
 * the monitor in a window or texture of their own: row y starts `pitch` bytes
 * after row y - 1, at `xrgb` + y * pitch; the bytes between width * 4 and
 * the pitch are left alone. `xrgb` must hold height * pitch bytes and be
 * 4-byte aligned; `pitch` is at least width * 4 and a multiple of 4 (an SDL
 * texture's or surface's pitch is). Pass NULL to learn the size; returns 0
 * for a pitch or buffer that does not fit, and writes nothing then. */
QV_API int qv_machine_picture_xrgb(void *xrgb, size_t pitch, uint16_t *width, uint16_t *height);
/* Writes the monitor picture as a PNG file: 8-bit indexed in the 256-colour
 * modes (the pixels are the indices shown, panning and split applied; the
 * palette is the DAC's), 8-bit RGB in the text modes. 0 and one line on
 * standard error when the file cannot be written (nothing half-written is
 * left). Any thread. */
QV_API int qv_machine_save_png(const char *path);

/* Records what the monitor shows to an animated GIF at `path`, as
 * QUORVAN_RECORD does: a frame at every retrace where the picture changed,
 * with its delay. The GIF loops (QUORVAN_RECORD_LOOP=once: it plays once);
 * the text screens before the first graphics mode and after the last one
 * are left out (QUORVAN_RECORD_TEXT=keep records them), so the last frame is
 * the last graphics picture, shown until the program left it. A frame
 * carries a colour table of its own only where its palette differs from the
 * file's global one. A recording that runs is completed first; NULL completes
 * and closes it. The file appears when the recording is complete (at the
 * latest when the program ends). 0 and one line on standard error when the
 * file cannot be written. Any thread. */
QV_API int qv_machine_record(const char *path);

/* ---- the live monitor, the retrace clock and input ----------------------
 *
 * With QUORVAN_DISPLAY=window (default headless) the monitor picture is shown
 * in a window while the program runs; qv_machine_open_window() opens it from
 * the program. Frames are taken at the emulated vertical retrace, whole:
 * video memory, DAC and registers as they stand at one moment.
 */

/* Opens the window; 1 when it shows, 0 (and one line on standard error) when
 * no display can be opened, in which case the program runs on headless. Any
 * thread. Closing the window or losing it (destroyed from outside, its X
 * connection gone) ends the program with exit code 0 at its next call into
 * the library. At the program's end the window closes, except after a fatal
 * message (or always with QUORVAN_HOLD=1): then it shows the last picture
 * until a key, a click or its close. */
QV_API int qv_machine_open_window(void);
/* Waits for the start of the next vertical retrace of the emulated CRT (70 Hz
 * in text modes and mode 13h, 60 Hz in VBE modes). With a window the wait is
 * in real time; headless the emulated clock skips ahead instead of sleeping.
 * A program that waits (here, or by polling port 3DAh) is shown as it stands
 * at its waits, so a frame never catches it halfway through its changes; one
 * that has not waited for two frames is shown wherever it is. */
QV_API void qv_machine_wait_retrace(void);
/* Vertical retraces since power-on. */
QV_API uint64_t qv_machine_retrace_count(void);

/* Registers for qv_machine_int86, laid out like the DOS compilers' union REGS
 * (as quorvan/dos.h uses them); es and ds are segment values (real-mode
 * interrupts) or selectors (DPMI). After the call cflag is the carry flag and
 * flags holds all flags (bit 0 carry, bit 6 zero), like the flags member
 * that some DOS compilers add to union REGS. */
typedef union QV_REGS {
    struct {
        uint32_t eax, ebx, ecx, edx, esi, edi;
        uint32_t cflag;
        uint16_t es, ds;
        uint32_t flags;
    } x;
    struct {
        uint16_t ax, _ax, bx, _bx, cx, _cx, dx, _dx, si, _si, di, _di;
        uint32_t cflag;
        uint16_t es, ds;
        uint16_t flags, _flags;
    } w;
    struct {
        uint8_t al, ah, _a[2], bl, bh, _b[2], cl, ch, _c[2], dl, dh, _d[2];
    } h;
} QV_REGS;

/* Interrupt `vector` as a DOS-extender program issues it. Returns 1 when the
 * vector is served; an unsupported one gets one line on standard error (once
 * per vector) and leaves the registers unchanged, returning 0.
 *
 * 10h  video BIOS and VBE; ES:DI is a real-mode segment:offset (a block
 *      from DPMI 0100h; reach it with qv_machine_linear(segment * 16, size)).
 *      In text modes, page 0: 02h/03h cursor, 06h/07h scroll a window,
 *      09h/0Ah character (and attribute) at the cursor, 0Eh teletype (also
 *      copied to standard output, as console writes are).
 * 16h  keyboard BIOS: 00h/10h wait for a key and take it (AX = scan code in
 *      AH, character in AL); 01h/11h look at the next key: ZF (bit 6 of
 *      flags) clear and AX = the key, or ZF set and AX = 0000h when none is
 *      waiting; 02h AL = shift flags; 12h AX = extended shift flags; 05h
 *      stores CX. 00h/01h give keys as the original keyboard had them (no
 *      F11/F12, grey keys without E0h); 10h/11h give all. With a window a
 *      read waits for a key; headless, where no key can ever come, a read of
 *      an empty buffer returns AX = 0000h at once. Num Lock is on at
 *      power-on; Ctrl+Break (or Ctrl+Pause) leaves 0000h in the buffer and
 *      is the library's Ctrl-Break.
 * 1Ah  time of day: 00h CX:DX = timer ticks (0040:006Ch, 0 at power-on),
 *      AL = midnight flag; 01h set them; 02h/04h the host's time and date
 *      in BCD.
 * 31h  DPMI: 0000h-0008h descriptors, 0100h-0102h conventional memory,
 *      0300h simulate a real-mode interrupt (ES:EDI a selector:offset of the
 *      50-byte real-mode call structure, for example a block from 0100h or
 *      qv_machine_client_selector() memory), 0400h version, 0800h map a
 *      physical address (video memory at E0000000h: every mapping lies at
 *      linear 00400000h + its offset into video memory, in the flat window
 *      beside conventional memory), 0900h-0902h interrupt flag. Failure: carry set,
 *      AX = the DPMI error code (8001h for a function not offered).
 * 33h  mouse driver: 00h/21h reset, 01h/02h show/hide (a counter only: the
 *      driver draws no cursor), 03h position and buttons, 04h set position,
 *      05h/06h press/release counts, 07h/08h range, 0Bh motion in mickeys,
 *      0Ch event handler (CX call mask, ES:DX its far address, a callback
 *      of qv_machine_allocate_callback; mask 0 removes it), 0Fh mickeys
 *      per 8 pixels, 14h swap handlers (CX, ES:DX new in, old out). The
 *      handler is called at the next safe point after each event its mask
 *      names, with AX = the conditions (bit 0 moved, 1/2 left pressed/
 *      released, 3/4 right, 5/6 middle), BX buttons, CX, DX position, SI,
 *      DI the running mickey counts; reset removes it. Positions are in the driver's virtual
 *      screen: 640 x 200 in 80 x 25 text (multiples of 8) and in mode 13h
 *      (x 0-639, twice the pixel), the picture's own pixels in VBE modes;
 *      every mode set and reset makes that whole screen the range. The
 *      position follows the host pointer; at the default ratios one virtual
 *      pixel is 1 mickey horizontally and 2 vertically. */
QV_API int qv_machine_int86(int vector, QV_REGS *regs);
/* IN and OUT of one byte on a VGA port (DAC 3C6h-3C9h, attribute controller
 * 3C0h/3C1h, CRTC 3D4h/3D5h and 3B4h/3B5h, sequencer 3C4h/3C5h, graphics
 * controller 3CEh/3CFh, miscellaneous output 3C2h written and 3CCh read,
 * Input Status 3DAh/3BAh), the interval timer (40h-43h), the keyboard's 60h
 * (the scan code byte of the latest interrupt 9) and 61h (speaker bits,
 * acknowledge), the interrupt controller's 20h (end of interrupt) and 21h
 * (mask: bit 0 holds back the timer, bit 1 the keyboard).
 * 3DAh bit 3 reads as set at one read for each retrace that began (kept up
 * to three retraces, never at two reads in a row), so a program polling for
 * the start of retrace sees every one once; after 64 reads with it clear the
 * read waits for the next retrace as qv_machine_wait_retrace() does.
 * Unsupported ports: one line on standard error once per port, reads give
 * FFh, writes are ignored. */
QV_API uint8_t qv_machine_inp(uint16_t port);
QV_API void qv_machine_outp(uint16_t port, uint8_t value);
/* A CPU read or write of one byte of VGA memory at `offset` from A0000h
 * (0 to 1FFFFh), as the VGA carries it out: the graphics controller's memory
 * map decides whether the address reaches the planes (reads elsewhere give
 * FFh, writes elsewhere are dropped); a read loads the four latches and gives
 * the read mode's byte, a write goes through the write mode, set/reset,
 * rotate, logical function, bit mask and the sequencer's map mask, chain-4
 * and odd/even addressing. In chain-4 modes (13h) and at B8000h in the text
 * and CGA modes the same bytes are plain memory that pointers reach too; in
 * the planar and unchained modes these calls are the way to the planes. */
QV_API uint8_t qv_machine_vga_read(uint32_t offset);
QV_API void qv_machine_vga_write(uint32_t offset, uint8_t value);
/* The part of the window from A0000h that reaches the planes only through
 * qv_machine_vga_read() and qv_machine_vga_write() (planar and unchained
 * addressing): its offset from A0000h in `*start` and its size in `*length`,
 * or length 0 while the window is plain memory (chain-4, odd/even text, CGA,
 * a VBE mode). Where the pointer trap is on, plain pointers into that part
 * are carried out through the VGA's logic too. */
QV_API void qv_machine_vga_planar_window(uint32_t *start, uint32_t *length);
/* The host pointer behind `size` bytes at linear address `address`
 * (conventional memory at 0-FFFFFh, a frame buffer mapped by DPMI 0800h,
 * client selector memory), or NULL where nothing backs all of it, and for
 * size 0. Conventional memory and the mapped frame buffer lie in one host
 * reservation at their linear distances (the flat window): the pointer of
 * address 0 plus any such linear address is that address's host pointer,
 * and the unbacked rest of the window faults when touched. */
QV_API void *qv_machine_linear(uint32_t address, uint32_t size);

/* Text to the console as the library writes it: BIOS teletype on the text
 * screen (and standard output when echo_console is on). */
QV_API void qv_machine_console_write(const void *bytes, size_t count);
/* A number that changes whenever the current machine is replaced (by
 * qv_machine_restart), so that a layer above keeps selectors of one machine
 * only; 0 without the emulated PC. */
QV_API uint64_t qv_machine_generation(void);

/* Interrupt handlers of the program's own, as DOS programs install them:
 * the handler of `vector` (0-255) is a C function called as that interrupt.
 * 08h is called at each tick of timer 0 (18.2 Hz at power-on; the program
 * sets the rate through ports 43h and 40h), 09h at each byte of a key's make
 * or break code (read it at port 60h), 1Ch by the BIOS's 08h at each tick.
 * Handlers run on the program's thread at safe points only (every call into
 * the machine: the library's entry points, int86, inp/outp, waits), one at
 * a time and never concurrently with the program, at most one safe point
 * late. qv_machine_get_vector gives the BIOS's handlers until the program
 * sets its own: calling the old one (chaining) counts ticks at 0040:006Ch
 * (read by int 1Ah 00h) or puts the key into the BIOS keyboard buffer.
 * Setting NULL restores the BIOS's handler. */
typedef void (*QV_INTERRUPT_HANDLER)(void);
QV_API QV_INTERRUPT_HANDLER qv_machine_get_vector(int vector);
QV_API void qv_machine_set_vector(int vector, QV_INTERRUPT_HANDLER handler);
/* Real-mode callbacks: a real-mode address (segment << 16 | offset) that
 * stands for `callback`, for a driver that calls a far address the program
 * gives it (int 33h 0Ch). The machine calls it on the program's thread at a
 * safe point with the registers of the call and `context`; what it leaves in
 * `regs` is ignored. 0 when all 32 are taken. A restart frees them all. */
typedef void (*QV_CALLBACK)(QV_REGS *regs, void *context);
QV_API uint32_t qv_machine_allocate_callback(QV_CALLBACK callback, void *context);
/* Gives back a callback's address; 0 when it was none in use. */
QV_API int qv_machine_free_callback(uint32_t address);
/* Waits `milliseconds` of the emulated clock, running handlers as their
 * interrupts come: in real time while a window shows the machine, else the
 * clock skips ahead frame by frame (and sleeps for the part of a frame). */
QV_API void qv_machine_delay(uint32_t milliseconds);

/* Host input, as the window and the web page deliver it. A key is a PC
 * scan code of set 1 (E0-prefixed keys with 0x100 added) pressed or released;
 * the mouse is a position in picture pixels and a button mask (bit 0 left,
 * bit 1 right, bit 2 middle). Any thread. */
QV_API void qv_machine_key_event(uint16_t scan_code, int pressed);
QV_API void qv_machine_mouse_event(int x, int y, unsigned buttons);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_MACHINE_H */
