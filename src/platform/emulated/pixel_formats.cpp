#include "platform/emulated/pixel_formats.h"

namespace quorvan::emulated {

XrgbTable xrgbTable(const ShownPalette& palette) {
    XrgbTable table;
    for (unsigned i = 0; i < 256; ++i) {
        const Rgb& c = palette[i];
        table[i] = (uint32_t{c.red} << 16) | (uint32_t{c.green} << 8) | c.blue;
    }
    return table;
}

void indicesToXrgb8888(const uint8_t* indices, size_t count, const XrgbTable& table, uint32_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = table[indices[i]];
}

void indicesToRgb24(const uint8_t* indices, size_t count, const ShownPalette& palette, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const Rgb& c = palette[indices[i]];
        out[i * 3 + 0] = c.red;
        out[i * 3 + 1] = c.green;
        out[i * 3 + 2] = c.blue;
    }
}

void snapshotToXrgb8888(const Snapshot& snapshot, uint32_t* out, size_t pitch) {
    XrgbTable table = xrgbTable(snapshot.palette);
    for (uint32_t y = 0; y < snapshot.height; ++y) {
        indicesToXrgb8888(snapshot.indices.data() + size_t{y} * snapshot.width, snapshot.width, table,
                          out + y * pitch);
    }
}

}  // namespace quorvan::emulated
