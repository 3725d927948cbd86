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
// - The first pass starts from an empty cube, so each cell's value follows
//   from its neighbourhood alone (see firstPass).
// - Later passes keep a bit per cell that looks empty (holds 0FFh), 16 bits
//   per line of blue, and a bit per line that has one. A ring is walked line
//   by line with one mask operation per line, skipping planes without empty
//   cells; once only a few empty cells are left, each group tests those
//   instead of walking its ring.
#include "palette/color_cube.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvan::palette {

namespace {

constexpr uint8_t kEmpty = 0xFF;
constexpr int16_t kNoLabel = 0x7FFF;  // no group: above every label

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

// Bits set in a 16-bit value, without a library call on machines that lack a
// population-count instruction.
constexpr int bitCount(uint16_t x) {
    unsigned v = x;
    v = v - ((v >> 1) & 0x5555u);
    v = (v & 0x3333u) + ((v >> 2) & 0x3333u);
    v = (v + (v >> 4)) & 0x0F0Fu;
    return static_cast<int>((v + (v >> 8)) & 0x1Fu);
}

// line[b] := value for every bit b set in `cells`: one 16-byte blend where
// SSE2 is there, else one store per cell.
template <bool Vector>
inline void writeCells(uint8_t* line, uint16_t cells, uint8_t value) {
#if defined(__SSE2__)
    if constexpr (Vector) {
    __m128i spread = _mm_cvtsi32_si128(cells);
    spread = _mm_unpacklo_epi8(spread, spread);
    spread = _mm_unpacklo_epi16(spread, spread);
    spread = _mm_unpacklo_epi32(spread, spread);  // low byte x 8, high byte x 8
    const __m128i bitOfCell = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 1, 2, 4, 8, 16, 32, 64, -128);
    const __m128i select = _mm_cmpeq_epi8(_mm_and_si128(spread, bitOfCell), bitOfCell);
    __m128i* at = reinterpret_cast<__m128i*>(line);
    const __m128i old = _mm_loadu_si128(at);
    _mm_storeu_si128(at, _mm_or_si128(_mm_andnot_si128(select, old),
                                      _mm_and_si128(select, _mm_set1_epi8(static_cast<char>(value)))));
    return;
    }
#endif
    for (unsigned rest = cells; rest != 0; rest &= rest - 1) line[__builtin_ctz(rest)] = value;
}

// Bit b set where line[b] holds 0FFh.
template <bool Vector>
inline uint16_t emptyCellsOf(const uint8_t* line) {
#if defined(__SSE2__)
    if constexpr (Vector) {
        const __m128i cells = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line));
        return static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(cells, _mm_set1_epi8(-1))));
    }
#endif
    uint16_t bits = 0;
    for (int b = 0; b < 16; ++b) bits = static_cast<uint16_t>(bits | (line[b] == 0xFF ? 1u << b : 0u));
    return bits;
}

constexpr uint16_t bitIf(int position) { return position >= 0 && position <= 15 ? uint16_t(1u << position) : 0; }

// ---- the first pass: least label around every cell ---------------------

void leastLabelAroundPortable(const int16_t* labels, uint8_t* out) {
    // One axis at a time over grids with a border of kNoLabel.
    static constexpr int N = 18;
    int16_t alongBlue[N][N][16], alongGreen[N][16][16];
    for (int r = 0; r < N; ++r)
        for (int g = 0; g < N; ++g)
            for (int b = 0; b < 16; ++b) {
                int16_t least = kNoLabel;
                if (r >= 1 && r <= 16 && g >= 1 && g <= 16) {
                    const int16_t* line = labels + ((r - 1) * 16 + (g - 1)) * 16;
                    for (int k = std::max(b - 1, 0); k <= std::min(b + 1, 15); ++k) least = std::min(least, line[k]);
                }
                alongBlue[r][g][b] = least;
            }
    for (int r = 0; r < N; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b)
                alongGreen[r][g][b] =
                    std::min(std::min(alongBlue[r][g][b], alongBlue[r][g + 1][b]), alongBlue[r][g + 2][b]);
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g)
            for (int b = 0; b < 16; ++b) {
                const int16_t least =
                    std::min(std::min(alongGreen[r][g][b], alongGreen[r + 1][g][b]), alongGreen[r + 2][g][b]);
                out[(r * 16 + g) * 16 + b] = static_cast<uint8_t>(std::min<int16_t>(least, 0xFF));
            }
}

#if defined(__SSE2__)
void leastLabelAroundSse2(const int16_t* labels, uint8_t* out) {
    // A line of 16 labels is two vectors of eight; lines of kNoLabel border
    // the grid in green and red.
    struct Line {
        __m128i low, high;
    };
    static constexpr int N = 18;
    const __m128i none = _mm_set1_epi16(kNoLabel);
    const __m128i noneFirst = _mm_setr_epi16(kNoLabel, 0, 0, 0, 0, 0, 0, 0);
    const __m128i noneLast = _mm_setr_epi16(0, 0, 0, 0, 0, 0, 0, kNoLabel);
    alignas(16) Line alongBlue[N][N];
    alignas(16) Line alongGreen[N][16];
    for (int r = 0; r < N; ++r)
        for (int g = 0; g < N; ++g) alongBlue[r][g] = {none, none};
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g) {
            const __m128i* line = reinterpret_cast<const __m128i*>(labels + (r * 16 + g) * 16);
            const __m128i lo = _mm_load_si128(line), hi = _mm_load_si128(line + 1);
            // Neighbour above (b + 1) and below (b - 1), kNoLabel past the ends.
            const __m128i aboveLo = _mm_or_si128(_mm_srli_si128(lo, 2), _mm_slli_si128(hi, 14));
            const __m128i aboveHi = _mm_or_si128(_mm_srli_si128(hi, 2), noneLast);
            const __m128i belowLo = _mm_or_si128(_mm_slli_si128(lo, 2), noneFirst);
            const __m128i belowHi = _mm_or_si128(_mm_slli_si128(hi, 2), _mm_srli_si128(lo, 14));
            alongBlue[r + 1][g + 1] = {_mm_min_epi16(lo, _mm_min_epi16(aboveLo, belowLo)),
                                       _mm_min_epi16(hi, _mm_min_epi16(aboveHi, belowHi))};
        }
    auto least3 = [](const Line& a, const Line& b, const Line& c) {
        return Line{_mm_min_epi16(a.low, _mm_min_epi16(b.low, c.low)),
                    _mm_min_epi16(a.high, _mm_min_epi16(b.high, c.high))};
    };
    for (int r = 0; r < N; ++r)
        for (int g = 0; g < 16; ++g)
            alongGreen[r][g] = least3(alongBlue[r][g], alongBlue[r][g + 1], alongBlue[r][g + 2]);
    for (int r = 0; r < 16; ++r)
        for (int g = 0; g < 16; ++g) {
            const Line least = least3(alongGreen[r][g], alongGreen[r + 1][g], alongGreen[r + 2][g]);
            // Labels are 0 to 255; the saturating pack turns kNoLabel into 0FFh.
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + (r * 16 + g) * 16),
                             _mm_packus_epi16(least.low, least.high));
        }
}
#endif

template <bool Vector>
void leastLabelAround(const int16_t* labels, uint8_t* out) {
#if defined(__SSE2__)
    if constexpr (Vector) {
        leastLabelAroundSse2(labels, out);
        return;
    }
#endif
    leastLabelAroundPortable(labels, out);
}

// Vector: the SSE2 forms of the line operations, where the compiler targets
// SSE2 (every x86-64); else one cell at a time.
template <bool Vector>
class CubeBuilder {
public:
    CubeBuilder(const PaletteEntry* palette, uint8_t* cube) : cube_(cube) {
        int16_t groupOfCell[4096];
        std::fill(std::begin(groupOfCell), std::end(groupOfCell), int16_t{-1});
        for (int i = 0; i < 256; ++i) {
            const unsigned cell = cubeCell(palette[i].red, palette[i].green, palette[i].blue);
            int16_t& group = groupOfCell[cell];
            if (group < 0) {
                group = static_cast<int16_t>(groupCount_++);
                groups_[group] = {static_cast<uint16_t>(cell), static_cast<uint8_t>(i), static_cast<uint8_t>(i)};
            } else {
                groups_[group].highest = static_cast<uint8_t>(i);
            }
        }
        std::memset(cube_, kEmpty, 4096);
        std::fill(std::begin(emptyInLine_), std::end(emptyInLine_), uint16_t{0xFFFF});
    }

    // The pass with radius 1, from the all-empty cube, computed cell by cell:
    // a cell that is no entry's own cell is filled by the lowest index among
    // the own cells next to it, which is the least group label over its 3 x 3
    // x 3 neighbourhood, a minimum over a box taken one axis at a time. Own
    // cells end the pass with their highest member. The pass always fills a
    // cell: at most 256 of the 4096 cells are own cells, so some other cell
    // lies next to one.
    bool firstPass() {
        alignas(16) int16_t labels[4096];
        std::fill(std::begin(labels), std::end(labels), kNoLabel);
        for (int k = 0; k < groupCount_; ++k) labels[groups_[k].cell] = groups_[k].lowest;
        // A cell that no group is next to stays 0FFh, as does a cell that 255 filled.
        leastLabelAround<Vector>(labels, cube_);
        for (int k = 0; k < groupCount_; ++k) cube_[groups_[k].cell] = groups_[k].highest;
        for (unsigned line = 0; line < 256; ++line) emptyInLine_[line] = emptyCellsOf<Vector>(cube_ + line * 16);
        return true;
    }

    // One pass with radius d; true when it filled a cell that looked empty.
    bool pass(int d) {
        // With few empty cells left it is cheaper to test each of them
        // against every group than to walk the groups' rings. No cell starts
        // to look empty during a pass: 255 is written only by entry 255,
        // which comes last, into cells that looked empty already.
        survey();
        gatherFewEmpty();
        bool changed = false;
        for (int k = 0; k < groupCount_; ++k) {
            const Group& group = groups_[k];
            stamp(group.cell, group.lowest);
            if (d > 15) continue;
            changed |= fewEmptyCount_ >= 0 ? fillAmongFew(group, d) : fillRing(group, d);
        }
        for (int k = 0; k < groupCount_; ++k) stamp(groups_[k].cell, groups_[k].highest);
        return changed;
    }

private:
    void stamp(unsigned cell, uint8_t value) {
        cube_[cell] = value;
        const uint16_t bit = static_cast<uint16_t>(1u << (cell & 15));
        if (value == kEmpty) {
            emptyInLine_[cell >> 4] |= bit;
        } else {
            emptyInLine_[cell >> 4] &= static_cast<uint16_t>(~bit);
        }
    }

    // Counts the empty-looking cells and marks the lines that hold one. Within
    // a pass the marks may go stale as lines fill up, which costs only a look
    // at a full line: no cell starts to look empty during a pass.
    void survey() {
        int linesLeft = 0;
        for (int r = 0; r < 16; ++r) {
            uint16_t lines = 0;
            for (int g = 0; g < 16; ++g)
                lines = static_cast<uint16_t>(lines | (emptyInLine_[r * 16 + g] ? 1u << g : 0u));
            linesWithEmpty_[r] = lines;
            linesLeft += bitCount(lines);
        }
        // Every marked line holds at least one empty cell, so the cells are
        // counted only when few lines are left.
        emptyCount_ = linesLeft;
        if (linesLeft > kFewEmpty) return;
        emptyCount_ = 0;
        for (uint16_t cells : emptyInLine_) emptyCount_ += bitCount(cells);
    }

    // Lists the empty-looking cells when there are few; count -1 otherwise.
    void gatherFewEmpty() {
        if (emptyCount_ > kFewEmpty) {
            fewEmptyCount_ = -1;
            return;
        }
        fewEmptyCount_ = 0;
        for (unsigned line = 0; line < 256; ++line)
            for (unsigned cells = emptyInLine_[line]; cells != 0; cells &= cells - 1)
                fewEmpty_[fewEmptyCount_++] = static_cast<uint16_t>(line * 16 + __builtin_ctz(cells));
    }

    // fillRing for the listed cells only.
    bool fillAmongFew(const Group& group, int d) {
        const int r0 = group.cell >> 8, g0 = (group.cell >> 4) & 15, b0 = group.cell & 15;
        bool filled = false;
        for (int n = 0; n < fewEmptyCount_; ++n) {
            const unsigned cell = fewEmpty_[n];
            if (cube_[cell] != kEmpty) continue;
            const int r = static_cast<int>(cell >> 8), g = static_cast<int>((cell >> 4) & 15),
                      b = static_cast<int>(cell & 15);
            if (std::max({std::abs(r - r0), std::abs(g - g0), std::abs(b - b0)}) != d) continue;
            filled = true;
            cube_[cell] = group.lowest;
            if (group.lowest != kEmpty) emptyInLine_[cell >> 4] &= static_cast<uint16_t>(~(1u << (cell & 15)));
        }
        return filled;
    }

    // Fills the empty-looking cells at Chebyshev distance d from the group's
    // own cell with its lowest index.
    bool fillRing(const Group& group, int d) {
        const int r0 = group.cell >> 8, g0 = (group.cell >> 4) & 15, b0 = group.cell & 15;
        const uint16_t faceLine = bitRange(b0 - d, b0 + d);           // a line on a red or green face
        const uint16_t sideCells = bitIf(b0 - d) | bitIf(b0 + d);     // a line inside: the two blue faces
        const uint16_t greens = bitRange(g0 - d, g0 + d);
        const uint8_t value = group.lowest;
        // A cell filled with 255 still looks empty.
        const uint16_t keepEmpty = value == kEmpty ? 0xFFFF : 0;
        const int gLow = std::max(g0 - d, 0), gHigh = std::min(g0 + d, 15);
        uint16_t filled = 0;
        for (int r = std::max(r0 - d, 0), rEnd = std::min(r0 + d, 15); r <= rEnd; ++r) {
            if ((linesWithEmpty_[r] & greens) == 0) continue;
            const bool redFace = r == r0 - d || r == r0 + d;
            // Branch-free over the line: a line with nothing to fill costs
            // the same few operations as one with cells to fill.
            for (int g = gLow; g <= gHigh; ++g) {
                const bool face = redFace || g == g0 - d || g == g0 + d;
                const unsigned line = static_cast<unsigned>(r * 16 + g);
                const uint16_t hit = emptyInLine_[line] & (face ? faceLine : sideCells);
                writeCells<Vector>(cube_ + line * 16, hit, value);
                emptyInLine_[line] &= static_cast<uint16_t>(~hit | keepEmpty);
                filled |= hit;
            }
        }
        return filled != 0;
    }

    uint8_t* cube_;
    Group groups_[256];
    int groupCount_ = 0;
    uint16_t emptyInLine_[256];    // line r * 16 + g: bit b set while cell (r, g, b) holds 0FFh
    uint16_t linesWithEmpty_[16];  // red r: bit g set while line r * 16 + g has an empty cell
    static constexpr int kFewEmpty = 24;
    uint16_t fewEmpty_[kFewEmpty];
    int fewEmptyCount_ = -1;
    int emptyCount_ = 0;
};

template <bool Vector>
void build(const PaletteEntry* palette, uint8_t maxRadius, uint8_t* cube) {
    CubeBuilder<Vector> builder(palette, cube);
    for (int d = 1;; ++d) {
        const bool changed = d == 1 ? builder.firstPass() : builder.pass(d);
        if (!changed || d + 1 > maxRadius) break;
    }
}

}  // namespace

bool cubeKernelAvailable(CubeKernel kernel) {
#if defined(__SSE2__)
    (void)kernel;
    return true;
#else
    return kernel == CubeKernel::Portable;
#endif
}

void buildColorCubeWith(CubeKernel kernel, const PaletteEntry* palette, uint8_t maxRadius, uint8_t* cube) {
    if (kernel == CubeKernel::Sse2 && cubeKernelAvailable(kernel)) {
        build<true>(palette, maxRadius, cube);
    } else {
        build<false>(palette, maxRadius, cube);
    }
}

void buildColorCube(const PaletteEntry* palette, uint8_t maxRadius, uint8_t* cube) {
    buildColorCubeWith(CubeKernel::Sse2, palette, maxRadius, cube);
}

}  // namespace quorvan::palette
