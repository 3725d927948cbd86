/*
 * Fits the glyphs of a set into one cell size that all codes of a font share. layoutFont goes over
 * the glyphs twice: the first pass finds each glyph's ink, places it and grows the common extent;
 * the second writes advances and pixels into the finished image. Between them the size is checked
 * against the format's limits, and what does not fit either throws a ConversionError or, with the
 * cut option, is dropped and counted. describePlacement turns the record of moves and losses into
 * lines of text.
 */
#include "cell_layout.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "conversion_error.h"
#include "quantiser.h"

namespace qvfont {

namespace {

// The inked part of a glyph, in its own bitmap coordinates.
struct InkBox {
    // While this is false the bounds hold their start values and mean nothing; callers test it
    // first.
    bool any = false;
    int firstRow = INT_MAX, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;
};

InkBox inkOf(const SourceGlyph& g) {
    InkBox box;
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
            // Ink is what remains visible after quantising. The second pass of layoutFont uses the
            // same test, so measured and written pixels agree.
            if (quantise(g.at(r, c)) == kTransparent) continue;
            box.any = true;
            box.firstRow = std::min(box.firstRow, r);
            box.lastRow = std::max(box.lastRow, r);
            box.firstColumn = std::min(box.firstColumn, c);
            box.lastColumn = std::max(box.lastColumn, c);
        }
    }
    return box;
}

std::string codeName(int code) {
    char text[16];
    // Printable characters are shown beside the code, as in "41h 'A'"; a space gives just "20h".
    if (code > 32 && code < 127) std::snprintf(text, sizeof text, "%02Xh '%c'", code, code);
    else std::snprintf(text, sizeof text, "%02Xh", code);
    return text;
}

// Where one glyph goes in the cell: its bitmap column 0 lies `offset`
// columns right of the cell's column 0, and the pen moves `advance`.
struct GlyphPlace {
    int offset = 0;
    int movedRight = 0;
    int advance = 0;
    int inkEnd = 0;  // cell columns the ink needs (0 without ink)
};

// For example, left -2, ink in columns 0 to 5 and advance 7: the ink spans -2 to 4, moves 2 right
// and ends at column 6, and the advance becomes 9. The three blank columns behind it remain.
GlyphPlace placeGlyph(const SourceGlyph& g, const InkBox& ink) {
    GlyphPlace p;
    // A negative advance counts as 0. A glyph without ink keeps this advance and needs no columns
    // of its own.
    p.advance = std::max(g.advance, 0);
    if (!ink.any) return p;
    // Pen-relative ink columns, the end excluded.
    const int inkLeft = g.left + ink.firstColumn;
    const int inkRight = g.left + ink.lastColumn + 1;
    p.movedRight = std::max(0, -inkLeft);
    // This can be negative when the bitmap starts with blank columns; the first inked column still
    // lands at 0 or further right.
    p.offset = g.left + p.movedRight;
    // The ink moves right with the glyph; the advance then covers it, and
    // the space behind the glyph stays what the font gives it.
    p.advance = std::max(p.advance, inkRight) + p.movedRight;
    p.inkEnd = inkRight + p.movedRight;
    return p;
}

}  // namespace

// `placement` may be null. It is written only on success, so after an exception the caller's
// object is unchanged.
FontImage layoutFont(const GlyphSet& set, const LayoutOptions& options, CellPlacement* placement) {
    // Extent of all ink against the baseline (y up).
    int top = INT_MIN, bottom = INT_MAX;
    std::array<InkBox, kCodeCount> ink{};
    std::array<GlyphPlace, kCodeCount> place{};
    CellPlacement where;
    // Starting at one column gives even a font without ink or advances a cell of nonzero width.
    int columns = 1, widestCode = 0;
    for (int i = 0; i < kCodeCount; ++i) {
        if (!set.glyphs[i]) {
            ++where.missing;
            continue;
        }
        const SourceGlyph& g = *set.glyphs[i];
        ink[i] = inkOf(g);
        place[i] = placeGlyph(g, ink[i]);
        const GlyphPlace& p = place[i];
        if (p.movedRight != 0 || p.advance != g.advance) {
            where.adjusted.push_back({kFirstCode + i, p.movedRight, g.advance, p.advance});
        }
        if (p.advance > kMaxAdvance && !options.cut) {
            throw ConversionError("glyph of code " + codeName(kFirstCode + i) + " needs an advance of " +
                                  std::to_string(p.advance) + " pixels, at most 255 fit (use --cut to limit it)");
        }
        // In cells up to 16 columns text reads the columns past the cell
        // from the next row: the cell covers the advances there too.
        const int needed = std::max(p.inkEnd, std::min(p.advance, kWordColumns));
        // The strict comparison keeps the first code that needs the greatest width, which is the
        // one the error message names.
        if (needed > columns) {
            columns = needed;
            widestCode = kFirstCode + i;
        }
        if (!ink[i].any) continue;
        // `g.top` is the height of bitmap row 0 above the baseline. With a top of 7 and ink in
        // rows 0 to 8, the extent runs from 7 down to -2, nine rows.
        top = std::max(top, g.top - ink[i].firstRow);
        bottom = std::min(bottom, g.top - ink[i].lastRow - 1);
    }
    // A fixed cell can only enlarge the extent; ink that reaches beyond it still counts.
    if (set.fixedCell) {
        top = std::max(top, set.fixedCell->ascent);
        bottom = std::min(bottom, -set.fixedCell->descent);
    }
    if (top == INT_MIN) {  // no ink anywhere
        top = 1;
        bottom = 0;
    }
    where.ascent = top;

    if (columns > kMaxCellWidth) {
        if (!options.cut) {
            throw ConversionError("glyph of code " + codeName(widestCode) + " needs " + std::to_string(columns) +
                                  " columns, a font cell holds at most 252 (use --cut to drop the rest)");
        }
        columns = kMaxCellWidth;
    }
    // Rounds up to whole bytes of four pixels: 9 columns become 12, three bytes per row. The width
    // limit was applied before this, since 253 columns would round up to 256.
    const int cellWidth = (columns + 3) / 4 * 4;
    const int rowBytes = cellWidth / 4;
    int cellHeight = top - bottom;
    if (cellHeight * rowBytes > kMaxBytesPerGlyph) {
        const int rowsThatFit = kMaxBytesPerGlyph / rowBytes;
        if (!options.cut) {
            throw ConversionError("a cell of " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight) +
                                  " pixels needs " + std::to_string(cellHeight * rowBytes) +
                                  " bytes per glyph, a font holds at most 255 (a smaller --size fits, or use --cut to "
                                  "drop the rows below row " + std::to_string(rowsThatFit) + ")");
        }
        // The top stays where it is, so the rows that go are the lowest. At 12 columns a row takes
        // 3 bytes, and 85 rows fit into 255.
        cellHeight = rowsThatFit;
    }

    FontImage font = makeFontImage(options.name.empty() ? set.name : options.name, cellWidth, cellHeight, cellHeight * rowBytes);
    for (int i = 0; i < kCodeCount; ++i) {
        if (!set.glyphs[i]) continue;
        const SourceGlyph& g = *set.glyphs[i];
        const GlyphPlace& p = place[i];
        const int advance = std::min(p.advance, kMaxAdvance);
        font.header[kAdvanceAt + i] = static_cast<uint8_t>(advance);
        const auto code = static_cast<uint8_t>(kFirstCode + i);
        // Columns text shows for this glyph: the advance, within the cell.
        const int shown = std::min(advance, font.shownColumns());
        int lost = 0;
        for (int r = 0; r < g.height; ++r) {
            // Lines the baselines up: with a common top of 10, a glyph whose top is 7 starts in
            // cell row 3.
            const int row = top - g.top + r;
            for (int c = 0; c < g.width; ++c) {
                const uint8_t value = quantise(g.at(r, c));
                if (value == kTransparent) continue;
                const int column = p.offset + c;
                // Ink inside the cell but past the shown columns counts as lost too, because text
                // would not display it.
                if (row < 0 || row >= cellHeight || column < 0 || column >= std::min(cellWidth, shown)) {
                    ++lost;
                    continue;
                }
                setPixel(font, code, row, column, value);
            }
        }
        if (lost == 0) continue;
        // Only --cut may get here: every other loss was refused above.
        if (!options.cut) throw ConversionError("glyph of code " + codeName(code) + " would lose ink");
        where.cut.push_back({code, lost});
    }
    if (placement) *placement = where;
    return font;
}

std::vector<std::string> describePlacement(const CellPlacement& placement) {
    std::vector<std::string> lines;
    auto listed = [&](const std::string& head, const std::vector<std::string>& items) {
        lines.push_back(head);
        std::string line;
        for (size_t k = 0; k < items.size(); ++k) {
            line += (line.empty() ? "    " : ", ") + items[k];
            // Six items go on a line, so eight items give the heading, a line of six and a line of
            // two.
            if ((k + 1) % 6 == 0 || k + 1 == items.size()) {
                lines.push_back(line);
                line.clear();
            }
        }
    };
    if (!placement.adjusted.empty()) {
        std::vector<std::string> items;
        for (const GlyphAdjustment& a : placement.adjusted) {
            std::string item = codeName(a.code) + " advance " + std::to_string(a.oldAdvance) + " -> " + std::to_string(a.newAdvance);
            if (a.movedRight) item += " moved " + std::to_string(a.movedRight) + " right";
            items.push_back(item);
        }
        listed("  " + std::to_string(placement.adjusted.size()) +
                   " glyphs had ink outside their advance and were placed to keep it:", items);
    }
    if (!placement.cut.empty()) {
        int pixels = 0;
        std::vector<std::string> items;
        for (const InkCut& c : placement.cut) {
            pixels += c.pixels;
            items.push_back(codeName(c.code) + " " + std::to_string(c.pixels));
        }
        listed("  --cut dropped " + std::to_string(pixels) + " pixels of ink from " + std::to_string(placement.cut.size()) +
                   " glyphs:", items);
    }
    return lines;
}

}  // namespace qvfont
