/*
 * quorvan.h - 256-colour graphics on VBE linear-frame-buffer modes.
 *
 * Link libquorvan.so (or load it with dlopen) and call the entry points
 * below. The library keeps one global state; no call takes a handle. A typical
 * program, in the order the calls must come:
 *
 *     GETVBEVER();                       // ends the program without VBE
 *     SETVESAMODE(0x4101);               // 640 x 480; bit 14: linear frame buffer
 *     QV_MODE_INFO *info = GETMODEINFO(0x101);  // records bytes per line for drawing
 *     SETPARAMS(info->x_resolution, info->y_resolution);  // sizes, clip rectangle
 *     SETVIRTUAL(1024, 768 + 20, 20);    // optional: logical screen, status area
 *     GETMODEINFO(0x101);                // again after SETVIRTUAL (see below)
 *     CREATEVSEG();                      // maps the logical screen: drawing works now
 *     SETPALETTE(colours, 1);  CALCRGBPAL(255);          // colours, as needed
 *     LOADFONT(QV_STR("font.qvf"), 0);   // fonts, as needed
 *     SETCOL(15); BAR(10, 10, 100, 50);  // draw, write, show the cursor
 *     SETMODE(3);                        // back to text mode at the end
 *
 * The traps of that order:
 * - GETMODEINFO records the bytes per scan line that all drawing steps by.
 *   SETVIRTUAL widens the scan line in the adapter but not in the library:
 *   call GETMODEINFO again after it, or drawing and display disagree.
 * - CREATEVSEG maps logical width x height bytes as they stand when it is
 *   called: after SETVIRTUAL, or the larger screen is not covered.
 * - The status area of SETVIRTUAL(w, h, n) is logical lines 0 to n - 1; the
 *   view above it starts at line n, so SCROLLTO takes y from n upwards.
 *   SETPARAMS leaves the clip rectangle the visible size: SETCLIP to the
 *   logical screen for sprites and text beyond it.
 * - BIOS mode 13h (SETMODE(0x13)) is no linear-frame-buffer mode: GETMODEINFO
 *   knows nothing of it and the library cannot draw there. For 320 x 200 set
 *   VBE mode 150h (the other small modes: see SETVESAMODE).
 * - The clip rectangle's right edge is exclusive for sprites but included for
 *   text: with the whole screen as clip rectangle, text may write column
 *   `width`, which is the first pixel of the next line.
 * - Fatal conditions (no VBE, a font file missing, ten fonts already) print
 *   their message on the console, that is standard output, as on DOS, and end
 *   the program with exit code 1 (203 for no heap memory, 255 for Ctrl-Break).
 *   A fatal font error also names the file on standard error.
 * - Silent mistakes (drawing before CREATEVSEG, a mode the firmware refuses,
 *   GETMODEINFO of a mode that is not set, a cursor larger than its save
 *   area) get one hint line on standard error each; QUORVAN_HINTS=0 turns
 *   them off. Nothing else changes.
 * - LOADFONT opens names of at most 53 characters: load from the font's folder.
 * - The cursor is drawn into video memory: hide it before drawing where it is.
 *
 * Conventions: coordinates are 16-bit signed; rectangles are two corners,
 * both included; only sprites and text clip. Strings are length-prefixed:
 * a length byte, then that many characters, no terminator (QV_STR makes one
 * from a string literal). Booleans are bytes, 0 false. The library never
 * touches memory outside the selector it draws into: pixels that fall outside
 * it are dropped.
 *
 * Threads: the library and its emulated PC belong to the thread that started
 * them, the one that loaded the library.
 * Every entry point here must be called on that thread; a call from any other
 * thread ends the program at once, with one line on standard error naming
 * the call and exit code 70, before it touches anything. The calls that
 * quorvan/machine.h marks "any thread" (recording, screenshots, input, the
 * window) may come from elsewhere. qv_module_name, qv_module_description and
 * the export lookups below touch no state and are safe anywhere. After the
 * library's unload handler has run (static destructors, atexit handlers of
 * other libraries) every entry point does nothing and returns 0 or NULL.
 *
 * Every entry point can also be found by name with dlsym() or by ordinal with
 * qv_entry_by_ordinal(). docs/guide.md tells the same with pictures.
 */
#ifndef QUORVAN_H
#define QUORVAN_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define QV_API __attribute__((visibility("default")))
#else
#define QV_API
#endif

/* ---- shared types ------------------------------------------------------ */

/* One palette entry: DAC intensities 0 to 63. */
typedef struct QV_PALETTE_ENTRY {
    uint8_t red, green, blue;
} QV_PALETTE_ENTRY;

/* What GETMAINADDR fills: the addresses of the library's live tables. */
typedef struct QV_MAIN_ADDR_TABLE {
    QV_PALETTE_ENTRY *palette;          /* 256 entries, as last sent to the DAC */
    QV_PALETTE_ENTRY *user_palette;     /* 256 entries */
    QV_PALETTE_ENTRY *previous_palette; /* 256 entries */
    uint8_t *color_cube;                /* 4096 cells */
    uint8_t *user_map;                  /* 256 entries */
} QV_MAIN_ADDR_TABLE;

/* The leading fields of the 256-byte VBE ModeInfoBlock that GETMODEINFO
 * returns (little-endian, packed). */
#pragma pack(push, 1)
typedef struct QV_MODE_INFO {
    uint16_t mode_attributes;     /* bit 0 supported, bit 7 linear frame buffer */
    uint8_t win_a_attributes, win_b_attributes;
    uint16_t win_granularity, win_size, win_a_segment, win_b_segment;
    uint32_t win_func_ptr;
    uint16_t bytes_per_scan_line; /* offset 16 */
    uint16_t x_resolution, y_resolution;
    uint8_t x_char_size, y_char_size, number_of_planes, bits_per_pixel;
    uint8_t number_of_banks, memory_model, bank_size, number_of_image_pages;
    uint8_t reserved1;
    uint8_t direct_color_fields[9];
    uint32_t phys_base_ptr;       /* offset 40 */
    uint8_t rest[212];
} QV_MODE_INFO;
#pragma pack(pop)

/* QV_STR("text"): the length-prefixed string of a string literal (at most
 * 255 characters; a longer one does not compile), for every argument that
 * takes one:  WRTSTR(10, 10, QV_STR("Hello"));  LOADFONT(QV_STR("a.qvf"), 0);
 * In C it lives until the end of the enclosing block, in C++ for the whole
 * program. Strings made at run time need a buffer of their own: a length
 * byte, then the characters. */
#ifdef __cplusplus
} /* extern "C" */
namespace qv_detail {
template <unsigned long N>
struct LengthPrefixed {
    static_assert(N >= 1 && N <= 256, "QV_STR takes a string literal of at most 255 characters");
    uint8_t bytes[N];
    constexpr LengthPrefixed(const char (&text)[N]) : bytes{} {
        bytes[0] = static_cast<uint8_t>(N - 1);
        for (unsigned long i = 0; i + 1 < N; ++i) bytes[i + 1] = static_cast<uint8_t>(text[i]);
    }
};
} /* namespace qv_detail */
#define QV_STR(text)                                                                         \
    ([]() -> const uint8_t * {                                                                \
        static constexpr ::qv_detail::LengthPrefixed<sizeof(text)> qv_string(text);          \
        return qv_string.bytes;                                                               \
    }())
extern "C" {
#else
#define QV_STR(text)                                                                         \
    ((const uint8_t *)&(const struct {                                                        \
        uint8_t length;                                                                       \
        char characters[sizeof(text)];                                                        \
        char at_most_255_characters[sizeof(text) <= 256 ? 1 : -1];                            \
    }){(uint8_t)(sizeof(text) - 1), text, {0}})
#endif

/* ---- library frame ----------------------------------------------------- */

/* Module name, "QUORVAN", and its description text. */
QV_API const char *qv_module_name(void);
QV_API const char *qv_module_description(void);

/* Entry point with the given ordinal, or NULL for an unused ordinal. Cast
 * the result to the entry point's type. */
typedef void (*QV_PROC)(void);
QV_API QV_PROC qv_entry_by_ordinal(uint16_t ordinal);

/* The export table: number of rows, and row i (0-based) as ordinal and name.
 * Returns 0 for i out of range. */
QV_API int qv_export_count(void);
QV_API int qv_export_at(int i, uint16_t *ordinal, const char **name);

/* Unload notification; returns 1 and changes nothing. */
QV_API int16_t WEP(int16_t reason);

/* ---- mode set-up and video selector ------------------------------------ */

/* VBE version in BCD (0200h for VBE 2.0). Without VBE firmware it writes
 * "\aQUORVAN error: VESA BIOS Extention (VBE) not supported!\r\n" and ends
 * the program with exit code 1. */
QV_API uint16_t GETVBEVER(void);
/* VBE 4F02h with the mode unchanged: add bit 14 (4000h) for the linear frame
 * buffer, bit 15 to keep video memory. The emulated adapter's 8-bpp modes:
 * 100h 640 x 400, 101h 640 x 480, 103h 800 x 600, 105h 1024 x 768,
 * 107h 1280 x 1024, 150h 320 x 200, 151h 320 x 240, 152h 320 x 400,
 * 153h 320 x 480, 154h 400 x 300, 155h 512 x 384; and the 16-colour planar
 * 102h 800 x 600 without a linear frame buffer, which the library does not
 * draw in. */
QV_API void SETVESAMODE(uint16_t mode);
/* BIOS set video mode (interrupt 10h, AH = 0): the standard modes 00h-13h,
 * text, CGA, planar and 256-colour, each shown as the VGA's registers make
 * its memory look. */
QV_API void SETMODE(uint8_t mode);
/* Current mode: the VBE answer, or the BIOS mode byte without VBE. */
QV_API uint16_t GETMODE(void);
/* Mode information block of `mode`; records its frame-buffer address and
 * bytes per scan line for drawing. Each mode number has a block of its own
 * that stays valid for the life of the process and always describes that
 * mode; a later call for the same number refreshes it. For the mode that is
 * set it reports the scan-line length SETVIRTUAL set: call it again after
 * SETVIRTUAL. BIOS modes (13h among them) have no block: all fields 0. */
QV_API QV_MODE_INFO *GETMODEINFO(uint16_t mode);
/* Screen size; makes the logical screen that size and the clip rectangle the
 * whole screen (right and bottom edges exclusive). */
QV_API void SETPARAMS(int16_t width, int16_t height);
/* Logical screen of width x height (call before CREATEVSEG) and a status
 * area of `status` lines at the bottom of the display (0 or less: none).
 * Lines 0 to status - 1 of the logical screen hold the status area, the
 * display starts at line `status`, and the VGA line compare is set to
 * screen height - status - 1, so that exactly `status` status lines and
 * screen height - status main-view lines show (a status height of the screen
 * height or more sets screen height - status). */
QV_API void SETVIRTUAL(int16_t width, int16_t height, int16_t status);
/* Maps the frame buffer (logical width x height bytes) and makes the new
 * selector the one all drawing goes to. When the frame buffer cannot be
 * mapped (no address from the firmware, as with VBE 1.2 or before any
 * GETMODEINFO; an unknown mode; a size beyond video memory) or the
 * selector's base cannot be set (one BEL is written then), it returns 0 and
 * drawing goes to the null selector, which has no memory: it does nothing
 * until a later CREATEVSEG succeeds or SETVSEG names other memory. */
QV_API uint16_t CREATEVSEG(void);
/* Display start: first shown pixel x of the scan line and first shown line
 * y, sent to the firmware unchanged. With a status area of n lines, y counts
 * from n (the area is lines 0 to n - 1). */
QV_API void SCROLLTO(int16_t x, int16_t y);
/* Split screen on (non-zero: the status area of the last SETVIRTUAL shows at
 * the bottom, with the same line compare as SETVIRTUAL set; before any
 * status height the line compare is the screen height, a split below the
 * last line) or off (only a flag: the split stays on the screen). */
QV_API void STATUSLINE(uint8_t on);
/* Current and new drawing selector (for example one of
 * qv_machine_client_selector() for a buffer of the client's own). */
QV_API uint16_t GETVSEG(void);
QV_API void SETVSEG(uint16_t selector);

/* ---- drawing ----------------------------------------------------------- */

/* Pixel (x, y) lies at offset y * bytes_per_scan_line + x of the selector's
 * memory, x and y read as unsigned 16-bit numbers. The primitives and
 * PUTIMAGE/GETIMAGE do not clip: keep them on the logical screen. */

/* Drawing colour of CLEAR, PUTP, HLINE, VLINE, RECT and BAR. */
QV_API void SETCOL(uint8_t color);
/* Background colour: stored only, nothing is drawn with it. */
QV_API void SETFON(uint8_t color);
/* Fills the first (video size & ~1) bytes of video memory with the drawing
 * colour: an odd last byte is left as it was. */
QV_API void CLEAR(void);
/* One pixel in the drawing colour. */
QV_API void PUTP(int16_t x, int16_t y);
/* Pixels x1 to x2 of line y (x1 <= x2; otherwise nothing). */
QV_API void HLINE(int16_t x1, int16_t x2, int16_t y);
/* Lines y1 to y2 of column x (y1 <= y2; otherwise nothing). */
QV_API void VLINE(int16_t x, int16_t y1, int16_t y2);
/* Outline of the rectangle with opposite corners (x1, y1) and (x2, y2), in
 * either order. */
QV_API void RECT(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* Filled rectangle, top left (x1, y1) to bottom right (x2, y2), both
 * included; reversed corners draw nothing. */
QV_API void BAR(int16_t x1, int16_t y1, int16_t x2, int16_t y2);

/* Image and Sprite blocks, in client memory: this header, then width x height
 * pixel bytes, the top row first. A block with width or height below 1 holds
 * no pixels. In a Sprite, pixel value 0 is transparent. */
typedef struct QV_IMAGE_HEADER {
    int16_t width, height;
} QV_IMAGE_HEADER;

/* Clip rectangle, taken as given. Sprites draw columns x1 to x2 - 1 and
 * lines y1 to y2 - 1 (right and bottom edges exclusive); text draws columns
 * x1 to x2, the right edge included, and ignores y1 and y2. */
QV_API void SETCLIP(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* Copies the Image block to the screen, top left at (x, y), zeros included;
 * not clipped. */
QV_API void PUTIMAGE(int16_t x, int16_t y, const void *image);
/* Copies the screen rectangle (x1, y1) to (x2, y2), both included, into
 * `buffer` as an Image block of 4 + width * height bytes (16-bit width and
 * height; reversed corners, x2 < x1 or y2 < y1: the header only, as does a
 * rectangle more than 32767 wide or high, whose size reads -32768). Pixels
 * that lie outside the selector's memory leave their buffer bytes as they
 * were. */
QV_API void GETIMAGE(int16_t x1, int16_t y1, int16_t x2, int16_t y2, void *buffer);
/* Draws the non-zero pixels of the Sprite block, top left at (x, y), clipped
 * to the clip rectangle. Blocks of any size work (beyond 64 KB as well). */
QV_API void PUTSPR(int16_t x, int16_t y, const void *sprite);

/* ---- fonts and text ---------------------------------------------------- */

/* Fonts: ten slots, numbered 1 to 10, filled in order and never emptied. A
 * font image is a 240-byte header (name as a length-prefixed string of up to
 * 11 characters, cell width, cell height, a reserved byte, bytes per glyph,
 * 224 advance widths for codes 32..255), then 224 glyphs of bytes-per-glyph
 * bytes with 2 bits per pixel, four pixels to a byte, the first in the lowest
 * bits. Every font added becomes the current font. */

/* Loads the font that starts `position` bytes into the file `name` (cut to
 * 53 characters). With ten fonts loaded it writes
 * "\aQUORVAN: Error! Too many fonts!\r\n" and ends the program with exit code
 * 1, before opening anything. Standard error gets one line naming the file
 * as passed, and whether its name was cut to 53 characters.
 * A file that cannot be opened or positioned ends the program the same way
 * with "Error loading font! File not found!"; so do an empty name, a name
 * with a zero byte in it, a name that is not a regular file (a directory, a
 * device, a pipe) and a negative position, which name no file or no place
 * in one. A position at or past the end is no error: the font's header
 * reads as zeros. A short file still adds the font; bytes it lacks read as
 * 0. No heap memory for the glyphs: run-time error 203, exit code 203. */
QV_API void LOADFONT(const uint8_t *name, int32_t position);
/* Adds the font image at `font`: the header is copied, the glyph data is
 * used in place (240 bytes in) and must stay valid. Ends the program with
 * "Error! Too many fonts!" when ten fonts are loaded. */
QV_API void REGISTERFONT(const void *font);
/* Makes font `number` current; not checked. While the current number names
 * no loaded font (0, or above the number of fonts), text draws nothing and
 * every character measures 0 wide. */
QV_API void SETFONT(uint8_t number);
/* Number (1 to 10) of the first font whose name equals `name` exactly (case
 * counts; name cut to 53 characters), or 0. */
QV_API int16_t GETFONTNUM(const uint8_t *name);

/* Text colours: glyph value 1 draws `color1`, value 3 `color2`, value 2
 * `color3` (so a font can shade its edges with values 3 and 2). */
QV_API void SETFCOL(uint8_t color1, uint8_t color2, uint8_t color3);
/* Pixels added behind every character's advance width (1 at start-up). */
QV_API void SETFONTMODE(uint8_t gap);
/* Draws `text` with its top left at (x, y) in three colours; value 0 is
 * transparent. Each character is drawn as wide as its advance width (columns
 * from the 17th on are transparent, except in a cell wider than 16 columns,
 * which shows every column of its rows) and cut to the clip rectangle's columns
 * clipX1..clipX2, the right edge included, unlike sprites; all rows are
 * drawn, whatever the clip rectangle's top and bottom. x moves by advance +
 * gap per character, in 16-bit arithmetic. No code is a control character:
 * codes 0 to 31, which a font has no glyph for, draw nothing and are 0 wide,
 * so they move x by the gap alone. Glyph bytes that a font's header places
 * beyond its 224 * bytes-per-glyph bytes of glyph data read as 0. */
QV_API void WRTSTR(int16_t x, int16_t y, const uint8_t *text);
/* As WRTSTR in one colour: only glyph value 1 is drawn, in `color1`. */
QV_API void WRTSTR2(int16_t x, int16_t y, const uint8_t *text);
/* Width of `text` in pixels: the sum of advance + gap over its characters,
 * minus one gap, in 16-bit arithmetic; an empty text gives -gap. */
QV_API int16_t GETSTRLEN(const uint8_t *text);
/* ---- software cursor --------------------------------------------------- */

/* A Sprite drawn over a saved background; the client moves it. The sprite's
 * top left pixel goes to (cursor x - hot x, cursor y - hot y). The background
 * is saved in a 1024-byte buffer, one column and one line more than the
 * sprite: keep (width + 1) * (height + 1) + 4 <= 1024 (30 x 30, 29 x 33).
 * Beyond that limit the cursor is shown cut: the saved area keeps its width
 * and as many top lines as fit, and only those lines of the sprite are drawn
 * (a 32 x 32 sprite shows its top 30 rows); hiding still restores everything.
 * Hide the cursor before drawing where it is. */

/* Sets sprite and hot spot, centres the cursor and makes the window the
 * logical screen (x 0 to width, y 0 to height, both included). Draws nothing;
 * call it while the cursor is hidden. The sprite block must stay valid. */
QV_API void SETCURSOR(int8_t hot_x, int8_t hot_y, const void *sprite);
/* Window of the cursor position: x1 to x2, y1 to y2, both included (a
 * minimum above its maximum gives the maximum); redraws if the cursor moved. */
QV_API void SETCURSWIN(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* Saves the background and draws the cursor, if hidden; before any sprite is
 * set it does nothing. */
QV_API void SHOWCURS(void);
/* Puts the saved background back, if shown. */
QV_API void HIDECURS(void);
/* Moves the cursor to (x, y), kept inside the window; redraws when shown. */
QV_API void MOVECURS(int16_t x, int16_t y);
/* Moves the cursor by (dx, dy), 16-bit sums, kept inside the window. */
QV_API void OFSCURS(int16_t dx, int16_t dy);
/* Cursor position. */
QV_API int16_t GETCURSX(void);
QV_API int16_t GETCURSY(void);
/* Replaces sprite and hot spot, redrawing when shown. */
QV_API void CHANGECURS(int8_t hot_x, int8_t hot_y, const void *sprite);

/* ---- palette and colour ------------------------------------------------ */

/* Palette tables. Components are DAC intensities 0 to 63, stored and sent
 * unchanged. Matching and the colour cube read components above 63 by the
 * rules noted at CALCPAL and CALCRGBPAL. */

/* Sets DAC entry `index` to (red, green, blue); the old colour goes to the
 * previous palette. With recalculate non-zero, re-matches index `index` only:
 * its remap entry and, if index <= the last user colour, its user colour. */
QV_API void SETRGBREG(uint8_t index, uint8_t red, uint8_t green, uint8_t blue, uint8_t recalculate);
/* Sets all 256 DAC entries from 768 bytes (red, green, blue per entry); the
 * old palette becomes the previous one. Recalculate non-zero runs CALCPAL.
 * `colors` may be the table that GETPALETTE returns. */
QV_API void SETPALETTE(const void *colors, uint8_t recalculate);
/* Reads all 256 DAC entries into the palette table and returns it (the live
 * table, the same address on every call). Matches nothing. */
QV_API QV_PALETTE_ENTRY *GETPALETTE(void);
/* Installs user colours 0 to n (3 x (n + 1) bytes at `colors`) and matches
 * each to the nearest palette entry. n = -1 installs none. Entries above n
 * keep their colours and matches. n above 255 installs 256 colours (the
 * block must hold 768 bytes); n below -1 installs none, like -1. */
QV_API void SETUSERPAL(const void *colors, int16_t n);
/* Fills `block` with the addresses of the live tables: palette, user
 * palette, previous palette, colour cube, user map. Writes through them take
 * effect at once; palette changes reach the DAC with the next SETPALETTE. */
QV_API void GETMAINADDR(QV_MAIN_ADDR_TABLE *block);

/* Matching: each user colour and each old palette index maps to the palette
 * entry with the least 3 x |dR| + 5 x |dG| + 2 x |dB|, the lowest index on a
 * tie. An old index whose current entry has all components below 8 maps to 0.
 * With components above 63 the weighted distance is formed in 16 bits and
 * compared unsigned; a colour that no entry matches within 10000 maps to 0. */

/* Re-matches every old palette index (previous palette to palette) and user
 * colours 0 to the last one. */
QV_API void CALCPAL(void);
/* Recolours the screen rectangle (x1, y1) to (x2, y2), corners included,
 * through the remap of the last matching: each pixel p becomes remap[p].
 * Reversed ranges change nothing; not clipped. */
QV_API void ADJUSTBAR(int16_t x1, int16_t y1, int16_t x2, int16_t y2);
/* Drawing colour := the palette index matched to user colour `color`. */
QV_API void USERCOL(uint8_t color);
/* Replaces each of the `count` bytes at `pixels` by its user-colour match.
 * A count of 0 or less changes nothing. */
QV_API void ADJUST(void *pixels, int32_t count);

/* Inverse colour cube: 16 x 16 x 16 cells, one per upper four bits of each
 * component, each holding a palette index. */

/* Rebuilds the cube from the palette, growing a region around every entry's
 * cell ring by ring (nearest in the largest coordinate difference, lowest
 * index on a tie) up to `max_radius` rings (0 acts as 1). Cells left out hold
 * 255. Index 255 doubles as the empty mark while building, so a cell won by
 * entry 255 alone is taken by a farther entry if a later ring reaches it.
 * Components above 63 count by their low 6 bits. */
QV_API void CALCRGBPAL(uint8_t max_radius);
/* Drawing colour := the cube cell of (red, green, blue); call CALCRGBPAL
 * first. Components above 63 count by their low 6 bits. */
QV_API void RGBCOL(uint8_t red, uint8_t green, uint8_t blue);

#ifdef __cplusplus
}
#endif

#endif /* QUORVAN_H */
