// The font image: a 240-byte header (name, cell size, bytes per glyph,
// advance widths of codes 32..255), then 224 glyphs of 2-bit pixels.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qvfont {

inline constexpr size_t kHeaderSize = 240;
inline constexpr size_t kNameBytes = 12;   // length byte and up to 11 characters
inline constexpr size_t kMaxNameLength = 11;
inline constexpr size_t kCellWidthAt = 12, kCellHeightAt = 13, kReservedAt = 14, kBytesPerGlyphAt = 15, kAdvanceAt = 16;
// Text shows 16 columns of a glyph in cells up to 16 columns wide (one 32-bit
// word a row) and every column in wider cells; a cell width is a byte and a
// multiple of 4, and a glyph at most 255 bytes.
inline constexpr int kWordColumns = 16;
inline constexpr int kMaxCellWidth = 252;
inline constexpr int kMaxBytesPerGlyph = 255;
inline constexpr int kMaxAdvance = 255;

// Pixel values of the format.
inline constexpr uint8_t kTransparent = 0, kInk = 1, kLightBlend = 2, kDarkBlend = 3;

struct FontImage {
    std::array<uint8_t, kHeaderSize> header{};
    std::vector<uint8_t> glyphData;  // 224 x bytesPerGlyph bytes

    std::string name() const;
    int cellWidth() const { return header[kCellWidthAt]; }
    int cellHeight() const { return header[kCellHeightAt]; }
    int rowBytes() const { return header[kCellWidthAt] / 4; }
    int bytesPerGlyph() const { return header[kBytesPerGlyphAt]; }
    int advance(uint8_t code) const { return code < 32 ? 0 : header[kAdvanceAt + code - 32]; }
    size_t byteSize() const { return kHeaderSize + glyphData.size(); }

    // Glyph columns that text shows: 16, or all of a cell wider than that.
    int shownColumns() const { return rowBytes() * 4 > kWordColumns ? rowBytes() * 4 : kWordColumns; }
    // The value of glyph column `column` in `row`, as text drawing sees it:
    // the row's bytes little-endian from its first byte (in cells up to 16
    // columns the 32-bit word, which reaches into the next row), columns
    // past the shown ones empty; bytes beyond the glyph data count as 0.
    uint8_t drawnValue(uint8_t code, int row, int column) const;

    std::vector<uint8_t> bytes() const;
};

// A new image with the given geometry, all glyph pixels transparent.
FontImage makeFontImage(const std::string& name, int cellWidth, int cellHeight, int bytesPerGlyph);
// Sets pixel (row, column) of a glyph inside its cell.
void setPixel(FontImage& font, uint8_t code, int row, int column, uint8_t value);

// One font parsed from a file at a byte position.
struct ParsedFont {
    size_t position = 0;
    FontImage image;
};
// Splits a file of fonts laid one behind the other. Throws ConversionError
// for one that is cut short or whose header is impossible.
std::vector<ParsedFont> parseFontFile(const std::vector<uint8_t>& bytes);
// As parseFontFile, but keeps the fonts before a broken one and puts the
// cause into `error` (empty when the whole file is sound).
std::vector<ParsedFont> parseFontFilePrefix(const std::vector<uint8_t>& bytes, std::string& error);

}  // namespace qvfont
