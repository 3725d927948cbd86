/*
 * Draws a snapshot's palette indices as 32-bit pixels, enlarged by a whole factor, converting a
 * picture line once for each run of rows that show it.
 */
#include "present/scaled_frame.h"

#include <cstring>

#include "platform/emulated/pixel_formats.h"

namespace quorvan::present {

// pitch counts pixels, not bytes, because it advances a uint32_t pointer.
void drawScaledFrame(const emulated::Snapshot& snapshot, const WindowGeometry& g, uint32_t* out, size_t pitch) {
    emulated::XrgbTable table = emulated::xrgbTable(snapshot.palette);
    // No real line matches this start value, so row 0 is drawn before previousRow is read.
    uint32_t previousLine = UINT32_MAX;
    const uint32_t* previousRow = nullptr;
    for (uint32_t row = 0; row < g.height; ++row) {
        uint32_t* target = out + size_t{row} * pitch;
        uint32_t line = pictureLineOfRow(g, row);
        if (line == previousLine) {
            // The same picture line again: copy the row already drawn.
            std::memcpy(target, previousRow, size_t{g.width} * 4);
            continue;
        }
        const uint8_t* indices = snapshot.indices.data() + size_t{line} * snapshot.width;
        if (g.scale == 1) {
            emulated::indicesToXrgb8888(indices, snapshot.width, table, target);
        } else {
            // At scale 2, indices 5, 7 become table[5], table[5], table[7], table[7].
            uint32_t* p = target;
            for (uint32_t x = 0; x < snapshot.width; ++x) {
                uint32_t colour = table[indices[x]];
                for (unsigned k = 0; k < g.scale; ++k) *p++ = colour;
            }
        }
        previousLine = line;
        previousRow = target;
    }
}

}  // namespace quorvan::present
