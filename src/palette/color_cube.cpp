// The cube build, pass by pass as the ring-growing rule defines it, with far
// less work than walking every entry's faces cell by cell:
//
// - Entries that share an own cell form one group. Within a pass only the
//   group's lowest index can fill anything: the later members find every
//   cell of the same ring already filled with a value other than 0FFh (the
//   one value that looks empty, written only by entry 255, which comes last).
//   The members' stamps of the own cell matter only through what the cell
//   looks like to other groups: it holds the lowest member from that
//   member's turn on, and the highest member once the pass ends.
// - Which cells look empty (hold 0FFh) is kept as a bit per cell, 16 bits per
//   line of blue, plus a bit per line that still has one. A ring is walked
//   line by line, and only lines that still hold an empty cell are looked at;
//   each is one mask operation.
#include "palette/color_cube.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace quorvan::palette {

namespace {

constexpr uint8_t kEmpty = 0xFF;

struct Group {
    uint16_t cell;    // own cell number
    uint8_t lowest;   // lowest member index: fills the group's rings
    uint8_t highest;  // highest member index: what the own cell ends a pass with
};

constexpr uint16_t bitRange(int low, int high) {
    low = std::max(low, 0);
    high = std::min(high, 15);
    if (low > high) return 0;
    return static_cast<uint16_t>(((1u << (high - low + 1)) - 1) << low);
}

constexpr uint16_t bitIf(int position) { return position >= 0 && position <= 15 ? uint16_t(1u << position) : 0; }

class CubeBuilder {
public:
    CubeBuilder(const PaletteEntry* palette, uint8_t* cube) : cube_(cube) {
        int groupOfCell[4096];
        std::fill(std::begin(groupOfCell), std::end(groupOfCell), -1);
        for (int i = 0; i < 256; ++i) {
            const unsigned cell = cubeCell(palette[i].red, palette[i].green, palette[i].blue);
            int& group = groupOfCell[cell];
            if (group < 0) {
                group = groupCount_++;
                groups_[group] = {static_cast<uint16_t>(cell), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
            } else {
                groups_[group].highest = static_cast<uint8_t>(i);
            }
        }
        std::memset(cube_, kEmpty, 4096);
        std::fill(std::begin(emptyInLine_), std::end(emptyInLine_), uint16_t{0xFFFF});
        std::fill(std::begin(linesWithEmpty_), std::end(linesWithEmpty_), uint16_t{0xFFFF});
    }

    // One pass with radius d; true when it filled a cell that looked empty.
    bool pass(int d) {
        bool changed = false;
        for (int k = 0; k < groupCount_; ++k) {
            const Group& group = groups_[k];
            stamp(group.cell, group.lowest);
            if (d <= 15) changed |= fillRing(group, d);
        }
        for (int k = 0; k < groupCount_; ++k) stamp(groups_[k].cell, groups_[k].highest);
        return changed;
    }

private:
    void stamp(unsigned cell, uint8_t value) {
        cube_[cell] = value;
        const unsigned line = cell >> 4;
        const uint16_t bit = static_cast<uint16_t>(1u << (cell & 15));
        if (value == kEmpty) {
            emptyInLine_[line] |= bit;
            linesWithEmpty_[line >> 4] |= static_cast<uint16_t>(1u << (line & 15));
        } else {
            clearEmpty(line, bit);
        }
    }

    void clearEmpty(unsigned line, uint16_t bits) {
        emptyInLine_[line] &= static_cast<uint16_t>(~bits);
        if (emptyInLine_[line] == 0) linesWithEmpty_[line >> 4] &= static_cast<uint16_t>(~(1u << (line & 15)));
    }

    // Fills the empty-looking cells at Chebyshev distance d from the group's
    // own cell with its lowest index.
    bool fillRing(const Group& group, int d) {
        const int r0 = group.cell >> 8, g0 = (group.cell >> 4) & 15, b0 = group.cell & 15;
        const uint16_t faceLine = bitRange(b0 - d, b0 + d);           // a line on a red or green face
        const uint16_t sideCells = bitIf(b0 - d) | bitIf(b0 + d);     // a line inside: the two blue faces
        const uint16_t greens = bitRange(g0 - d, g0 + d);
        const uint8_t value = group.lowest;
        bool filled = false;
        for (int r = std::max(r0 - d, 0), rEnd = std::min(r0 + d, 15); r <= rEnd; ++r) {
            const bool redFace = r == r0 - d || r == r0 + d;
            for (unsigned lines = linesWithEmpty_[r] & greens; lines != 0; lines &= lines - 1) {
                const int g = __builtin_ctz(lines);
                const bool face = redFace || g == g0 - d || g == g0 + d;
                const unsigned line = static_cast<unsigned>(r * 16 + g);
                const uint16_t hit = emptyInLine_[line] & (face ? faceLine : sideCells);
                if (hit == 0) continue;
                filled = true;
                for (unsigned cells = hit; cells != 0; cells &= cells - 1) cube_[line * 16 + __builtin_ctz(cells)] = value;
                // A cell filled with 255 still looks empty.
                if (value != kEmpty) clearEmpty(line, hit);
            }
        }
        return filled;
    }

    uint8_t* cube_;
    Group groups_[256];
    int groupCount_ = 0;
    uint16_t emptyInLine_[256];    // line r * 16 + g: bit b set while cell (r, g, b) holds 0FFh
    uint16_t linesWithEmpty_[16];  // red r: bit g set while line r * 16 + g has an empty cell
};

}  // namespace

void buildColorCube(const PaletteEntry* palette, uint8_t maxRadius, uint8_t* cube) {
    CubeBuilder builder(palette, cube);
    for (int d = 1;; ++d) {
        const bool changed = builder.pass(d);
        if (!changed || d + 1 > maxRadius) break;
    }
}

}  // namespace quorvan::palette
