#include "cell_layout.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "conversion_error.h"
#include "quantiser.h"

namespace qvfont {

namespace {

constexpr int kMaxBytesPerGlyph = 255;

// The inked part of a glyph, in its own bitmap coordinates.
struct InkBox {
    bool any = false;
    int firstRow = INT_MAX, lastRow = -1, firstColumn = INT_MAX, lastColumn = -1;
};

InkBox inkOf(const SourceGlyph& g) {
    InkBox box;
    for (int r = 0; r < g.height; ++r) {
        for (int c = 0; c < g.width; ++c) {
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
    char text[8];
    std::snprintf(text, sizeof text, "%02Xh", code);
    return text;
}

}  // namespace

FontImage layoutFont(const GlyphSet& set, const LayoutOptions& options, CellPlacement* placement) {
    // Extent of all ink against the baseline (y up) and the pen (x right).
    int top = INT_MIN, bottom = INT_MAX, left = INT_MAX;
    int maxAdvance = 0;
    std::array<InkBox, kCodeCount> ink{};
    CellPlacement where;
    for (int i = 0; i < kCodeCount; ++i) {
        if (!set.glyphs[i]) {
            ++where.missing;
            continue;
        }
        const SourceGlyph& g = *set.glyphs[i];
        maxAdvance = std::max(maxAdvance, g.advance);
        ink[i] = inkOf(g);
        if (!ink[i].any) continue;
        top = std::max(top, g.top - ink[i].firstRow);
        bottom = std::min(bottom, g.top - ink[i].lastRow - 1);
        left = std::min(left, g.left + ink[i].firstColumn);
    }
    if (set.fixedCell) {
        top = std::max(top, set.fixedCell->ascent);
        bottom = std::min(bottom, -set.fixedCell->descent);
    }
    if (top == INT_MIN) {  // no ink anywhere
        top = 1;
        bottom = 0;
        left = 0;
    }
    where.ascent = top;
    where.shift = std::max(0, -left);

    // Columns the glyphs need, and the widest one.
    int right = 0;
    for (int i = 0; i < kCodeCount; ++i) {
        if (!ink[i].any) continue;
        const SourceGlyph& g = *set.glyphs[i];
        const int glyphRight = where.shift + g.left + ink[i].lastColumn + 1;
        if (glyphRight > kVisibleColumns && !options.cut) {
            throw ConversionError("glyph of code " + codeName(kFirstCode + i) + " reaches column " +
                                  std::to_string(glyphRight) + " of its cell; text shows 16 columns at most (use --cut to drop the rest)");
        }
        right = std::max(right, glyphRight);
    }
    // The cell covers the advance widths too: text draws as many columns as
    // the advance says, and columns past the cell would show the next row.
    const int columns = std::clamp(std::max(right, maxAdvance), 1, kVisibleColumns);
    const int cellWidth = (columns + 3) / 4 * 4;
    const int rowBytes = cellWidth / 4;
    int cellHeight = top - bottom;
    if (cellHeight * rowBytes > kMaxBytesPerGlyph) {
        if (!options.cut) {
            throw ConversionError("a cell of " + std::to_string(cellWidth) + " x " + std::to_string(cellHeight) +
                                  " pixels needs " + std::to_string(cellHeight * rowBytes) +
                                  " bytes per glyph, a font holds at most 255 (use --cut to drop the rows below row " +
                                  std::to_string(kMaxBytesPerGlyph / rowBytes) + ")");
        }
        cellHeight = kMaxBytesPerGlyph / rowBytes;
    }

    FontImage font = makeFontImage(options.name.empty() ? set.name : options.name, cellWidth, cellHeight, cellHeight * rowBytes);
    for (int i = 0; i < kCodeCount; ++i) {
        if (!set.glyphs[i]) continue;
        const SourceGlyph& g = *set.glyphs[i];
        if (g.advance > 255 && !options.cut) {
            throw ConversionError("glyph of code " + codeName(kFirstCode + i) + " advances " + std::to_string(g.advance) +
                                  " pixels, at most 255 fit (use --cut to limit it)");
        }
        font.header[kAdvanceAt + i] = static_cast<uint8_t>(std::clamp(g.advance, 0, 255));
        const auto code = static_cast<uint8_t>(kFirstCode + i);
        for (int r = 0; r < g.height; ++r) {
            const int row = top - g.top + r;
            if (row < 0 || row >= cellHeight) continue;
            for (int c = 0; c < g.width; ++c) {
                const int column = where.shift + g.left + c;
                const uint8_t value = quantise(g.at(r, c));
                if (value == kTransparent || column < 0 || column >= cellWidth) continue;
                setPixel(font, code, row, column, value);
            }
        }
    }
    if (placement) *placement = where;
    return font;
}

}  // namespace qvfont
