// Indices to output pixels through a table of 256 entries built once per
// frame: XRGB8888 for the window and the canvas, RGB24 for PNG files.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/emulated/snapshot.h"

namespace quorvan::emulated {

using XrgbTable = std::array<uint32_t, 256>;

// 0x00RRGGBB for every index.
XrgbTable xrgbTable(const ShownPalette& palette);

// `count` indices into `count` XRGB8888 pixels.
void indicesToXrgb8888(const uint8_t* indices, size_t count, const XrgbTable& table, uint32_t* out);
// `count` indices into `count` * 3 bytes of red, green, blue.
void indicesToRgb24(const uint8_t* indices, size_t count, const ShownPalette& palette, uint8_t* out);

// A whole snapshot into XRGB8888 with `pitch` pixels per line.
void snapshotToXrgb8888(const Snapshot& snapshot, uint32_t* out, size_t pitch);

}  // namespace quorvan::emulated
