// A snapshot as the pixels of an HTML canvas: ImageData holds red, green,
// blue and alpha bytes in that order, so each index becomes one 32-bit word
// R | G << 8 | B << 16 | A << 24 in little-endian memory (WebAssembly's).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/emulated/snapshot.h"

namespace quorvan::present {

using RgbaTable = std::array<uint32_t, 256>;

// The canvas word of every index: opaque, the colour the index shows.
RgbaTable rgbaTable(const emulated::ShownPalette& palette);

// The whole snapshot into `out` (width * height words, resized as needed).
void snapshotToRgba(const emulated::Snapshot& snapshot, std::vector<uint32_t>& out);

// Whether two snapshots show the same picture (size, indices and colours),
// so that a canvas already showing `a` need not be drawn again for `b`.
bool samePicture(const emulated::Snapshot& a, const emulated::Snapshot& b);

}  // namespace quorvan::present
