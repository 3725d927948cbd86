// The walk over a string's characters that every form of the packed rows
// shares (packed_rows.cpp, packed_rows_neon.cpp, packed_rows_ssse3.cpp):
// which glyphs go where in the words of the pack step, and when the string
// needs the general path.
// The forms differ only in the packer they hand it.
#pragma once

#include <cstdint>

#include "text/font_table.h"
#include "text/packed_rows.h"

namespace quorvan::text::packing {

inline constexpr uint32_t kWordBytes = 32;   // one word of the pack step: 16 rows of 8 columns
inline constexpr uint32_t kMostColumns = 8;  // the columns a packed glyph draws at most

inline uint32_t groupsOf(uint32_t width) { return (width + 63) / 64; }

// The words of the pack step, laid out for the widest span; the groups
// transposed are those the span needs.
inline uint8_t* wordsOf(uint8_t* tile) { return tile + (groupsOf(kMaxRowSpan) + 1) * kPackedGroupBytes; }

inline uint32_t advanceOfCode(const uint8_t* advances, uint32_t code) {
    return code >= kFirstCode ? advances[code - kFirstCode] : 0;
}

// ---- The walk over the characters, for every form -----------------------

// Where the walk stopped.
struct StringRun {
    uint32_t stop;    // the first character not packed
    uint32_t column;  // its column
    uint32_t end;     // the end of the last glyph packed, 0 for none
};

// Hands each glyph from character `i` on, the first at `column` and each
// next one advance + gap further, to packer.put(code, columns, column, 0)
// while it lies wholly left of `limit` columns and draws at most 8 of them.
// Narrow: no advance of the font is above 8, so that no character needs
// that test.
template <bool Narrow, class Packer>
[[gnu::always_inline]] inline StringRun walkString(Packer& packer, const uint8_t* chars, uint32_t i, uint32_t count,
                                                   uint32_t column, uint32_t end, uint32_t gap,
                                                   const uint8_t* advances, uint32_t limit) {
    for (; i < count; ++i) {
        const uint32_t code = chars[i];
        const uint32_t a = advanceOfCode(advances, code);
        const uint32_t after = column + a;
        if (after > limit || (!Narrow && a > kMostColumns)) [[unlikely]] break;
        // Codes below 32 have advance 0 and, like every glyph of advance 0,
        // draw nothing.
        if (a != 0) [[likely]] {
            packer.put(code, a, column, 0);
            end = after;
        }
        column = after + gap;
    }
    return {i, column, end};
}

// Whether x wraps past 32767 before the characters from `i` on end, so
// that some of them could come back into the clip columns from the left;
// character i lies at `position`.
inline bool charactersWrap(const uint8_t* chars, uint32_t i, uint32_t count, uint32_t gap, const uint8_t* advances,
                           int64_t position) {
    for (; i < count; ++i) {
        if (position > INT16_MAX) return true;
        position += advanceOfCode(advances, chars[i]) + gap;
    }
    return false;
}

// The string walked with `packer`, whose put(code, columns, column, skip)
// ORs the rows of a glyph, its first `skip` columns cut away and cut to
// `columns` columns, into the words from span column `column` on, and whose
// finish(width) turns the words of a span into packed rows.
template <bool Narrow, class Packer>
[[gnu::always_inline]] inline PackedString packString(Packer& packer, const uint8_t* chars, uint32_t count,
                                                      uint32_t gap, const StringFont& font,
                                                      const StringPlace& place) {
    const uint8_t* const advances = font.advances;
    const uint32_t room = place.room, limit = room < kMaxRowSpan ? room : kMaxRowSpan;
    uint32_t i = 0, column = 0, end = 0;
    if (place.leftCut != 0) {
        // Columns from x: the glyphs wholly left of the span draw nothing
        // (and x cannot wrap before the span), the one across its left edge
        // only its columns from there on.
        const uint32_t cut = place.leftCut;
        for (; i < count && column + advanceOfCode(advances, chars[i]) <= cut; ++i)
            column += advanceOfCode(advances, chars[i]) + gap;
        if (i < count && column < cut) {
            const uint32_t code = chars[i], a = advanceOfCode(advances, code), skip = cut - column;
            if (a > kMostColumns) return {false, 0};
            end = a - skip < room ? a - skip : room;
            packer.put(code, end, 0, skip);
            column += a + gap;
            ++i;
        }
        // From here on the columns count from the span's start.
        column = column > cut ? column - cut : 0;
    }
    const StringRun run = walkString<Narrow>(packer, chars, i, count, column, end, gap, advances, limit);
    end = run.end;
    if (run.stop != count) {
        // Wider than packing allows, or past the span's limit, or cut by the
        // right edge: only the last goes on here, and the characters right
        // of the edge stay invisible unless x wraps.
        const uint32_t code = chars[run.stop];
        column = run.column;
        if (advanceOfCode(advances, code) > kMostColumns || limit != room) return {false, 0};
        const int64_t position = int64_t{place.x} + place.leftCut + column;
        if (charactersWrap(chars, run.stop, count, gap, advances, position)) return {false, 0};
        if (column < room) {
            packer.put(code, room - column, column, 0);
            end = room;
        }
    }
    if (end != 0) packer.finish(end);
    return {true, end};
}

}  // namespace quorvan::text::packing
