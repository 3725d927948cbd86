// The palette tables and the entry points that move colours between them and
// the DAC.
#include <algorithm>
#include <cstring>

#include "draw/block_overlap.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "palette/color_matching.h"
#include "palette/dac_access.h"
#include "quorvan.h"

using namespace quorvan;

namespace {

static_assert(sizeof(QV_PALETTE_ENTRY) == sizeof(PaletteEntry));

std::span<const uint8_t> bytesOf(const PaletteEntry* entries, size_t count) {
    return {reinterpret_cast<const uint8_t*>(entries), count * sizeof(PaletteEntry)};
}

QV_PALETTE_ENTRY* asPublic(PaletteEntry* entries) { return reinterpret_cast<QV_PALETTE_ENTRY*>(entries); }

}  // namespace

extern "C" {

void SETRGBREG(uint8_t index, uint8_t red, uint8_t green, uint8_t blue, uint8_t recalculate) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    s.previousPalette[index] = s.palette[index];
    const PaletteEntry color{red, green, blue};
    palette::writeDac(index, bytesOf(&color, 1));
    s.palette[index] = color;
    if (recalculate) palette::MATCHREMAP(index);
}

void SETPALETTE(const void* colors, uint8_t recalculate) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    std::memcpy(s.previousPalette, s.palette, sizeof s.palette);
    // memmove: `colors` may be the palette table itself.
    std::memmove(s.palette, colors, sizeof s.palette);
    palette::writeDac(0, {static_cast<const uint8_t*>(colors), sizeof s.palette});
    if (recalculate) palette::matchAll();
}

QV_PALETTE_ENTRY* GETPALETTE(void) {
    QUORVAN_ENTRY_OR(nullptr);
    LibraryState& s = state();
    palette::readDac(0, {reinterpret_cast<uint8_t*>(s.palette), sizeof s.palette});
    return asPublic(s.palette);
}

void SETUSERPAL(const void* colors, int16_t n) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    // The table holds 256 colours: n above 255 installs all of them, n below
    // -1 installs none.
    const int count = std::clamp<int>(n + 1, 0, 256);
    const size_t bytes = static_cast<size_t>(count) * sizeof(PaletteEntry);
    uint8_t* to = reinterpret_cast<uint8_t*>(s.userPalette);
    const uint8_t* from = static_cast<const uint8_t*>(colors);
    if (draw::rangesOverlap(to, bytes, from, bytes)) {
        // A block over the user palette itself: one byte after the other, a
        // later byte reading what an earlier one wrote.
        for (size_t i = 0; i < bytes; ++i) to[i] = from[i];
    } else if (count > 0) {
        std::memcpy(to, from, bytes);
    }
    s.lastUserColor = n;
    palette::matchUserColors(count);
}

void GETMAINADDR(QV_MAIN_ADDR_TABLE* block) {
    QUORVAN_ENTRY();
    LibraryState& s = state();
    block->palette = asPublic(s.palette);
    block->user_palette = asPublic(s.userPalette);
    block->previous_palette = asPublic(s.previousPalette);
    block->color_cube = s.colorCube;
    block->user_map = s.userMap;
}

}  // extern "C"
