// Indices to output pixels through a table of 256 entries built once per
// frame: XRGB8888 for the window and the canvas, RGB24 for PNG files.
//
// Rows are converted by the fastest form the running CPU supports: the plain
// loop, or one that assembles eight looked-up pixels in a vector register and
// stores them at once. Every form gives the same pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/emulated/snapshot.h"

namespace quorvan::emulated {

using XrgbTable = std::array<uint32_t, 256>;

// The three bytes red, green, blue of every index in the low three bytes of
// a word, red lowest: the bytes in memory order on a little-endian machine.
struct Rgb24Table {
    std::array<uint32_t, 256> packed;
};

// 0x00RRGGBB for every index.
XrgbTable xrgbTable(const ShownPalette& palette);
Rgb24Table rgb24Table(const ShownPalette& palette);

// `count` indices into `count` XRGB8888 pixels.
void indicesToXrgb8888(const uint8_t* indices, size_t count, const XrgbTable& table, uint32_t* out);
// `count` indices into `count` * 3 bytes of red, green, blue.
void indicesToRgb24(const uint8_t* indices, size_t count, const Rgb24Table& table, uint8_t* out);
// The same for a single row: builds the table from `palette` first.
void indicesToRgb24(const uint8_t* indices, size_t count, const ShownPalette& palette, uint8_t* out);

// A whole snapshot into XRGB8888 with `pitch` pixels per line.
void snapshotToXrgb8888(const Snapshot& snapshot, uint32_t* out, size_t pitch);

// The forms of the row conversions. Each writes exactly `count` output
// pixels and reads exactly `count` indices.
using XrgbRowFunction = void (*)(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out);
using Rgb24RowFunction = void (*)(const uint8_t* indices, size_t count, const uint32_t* packed, uint8_t* out);

struct PixelFormatKernel {
    const char* name;
    XrgbRowFunction xrgb;
    Rgb24RowFunction rgb24;
    bool supported;  // the running CPU can execute it
};

// Every form built in, the plain loops first.
std::span<const PixelFormatKernel> pixelFormatKernels();

// The fastest supported form.
const PixelFormatKernel& pixelFormatKernel();

}  // namespace quorvan::emulated
