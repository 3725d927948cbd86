/*
 * Converts a snapshot through a table of 256 ready-made words, built anew from its palette on
 * every call, so that a pixel costs one lookup.
 */
#include "present/canvas_pixels.h"

#include <cstring>

#include "base/cpu_features.h"
#include "platform/emulated/pixel_formats_wasm.h"

namespace quorvan::present {

RgbaTable rgbaTable(const emulated::ShownPalette& palette) {
    RgbaTable table;
    for (unsigned i = 0; i < 256; ++i) {
        const emulated::Rgb& c = palette[i];
        // Red 12h, green 34h and blue 56h give FF563412h.
        table[i] = uint32_t{c.red} | (uint32_t{c.green} << 8) | (uint32_t{c.blue} << 16) | 0xFF000000u;
    }
    return table;
}

void snapshotToRgba(const emulated::Snapshot& snapshot, std::vector<uint32_t>& out) {
    size_t count = size_t{snapshot.width} * snapshot.height;
    out.resize(count);
    // With fewer indices than pixels, only those present are read; the words after them keep what
    // `out` held, or zero where resize added them.
    if (snapshot.indices.size() < count) count = snapshot.indices.size();
    RgbaTable table = rgbaTable(snapshot.palette);
#ifdef QUORVAN_WASM_SIMD
    // The page's own build: the SIMD form of the XRGB rows copies whole table
    // words, alpha included.
    emulated::xrgbSimd128(snapshot.indices.data(), count, table.data(), out.data());
#else
    const uint8_t* in = snapshot.indices.data();
    uint32_t* to = out.data();
    for (size_t i = 0; i < count; ++i) to[i] = table[in[i]];
#endif
}

bool samePicture(const emulated::Snapshot& a, const emulated::Snapshot& b) {
    // The whole palette counts: a changed entry that no pixel uses still makes the pictures
    // differ.
    return a.width == b.width && a.height == b.height && a.indices == b.indices &&
           std::memcmp(a.palette.data(), b.palette.data(), sizeof a.palette) == 0;
}

}  // namespace quorvan::present
