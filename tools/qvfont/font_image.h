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
inline constexpr int kVisibleColumns = 16;  // text reads one 32-bit word per row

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

    // The value of glyph column `column` in `row`, as text drawing sees it:
    // a little-endian 32-bit word from the row's first byte, columns from
    // 16 on empty; bytes beyond the glyph data count as 0.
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

}  // namespace qvfont
