/*
 * Builds, edits and reads font images in memory, and splits a run of bytes into them. An image
 * keeps its header as raw bytes, so the geometry used for addressing is the same that bytes()
 * writes out. Reading and setting pixels share one rule: glyph offset counted from code 32, then
 * the row, then four pixels to a byte with the leftmost in the lowest bits. Both parse functions
 * use the same loop and differ in what happens to the fonts before a broken one.
 */
#include "font_image.h"

#include <algorithm>

#include "conversion_error.h"

namespace qvfont {

std::string FontImage::name() const {
    // A length byte above 11 would otherwise take the cell geometry into the name.
    const size_t length = std::min<size_t>(header[0], kMaxNameLength);
    return std::string(header.begin() + 1, header.begin() + 1 + static_cast<std::ptrdiff_t>(length));
}

uint8_t FontImage::drawnValue(uint8_t code, int row, int column) const {
    // Negative values must be sorted out here, before the casts to size_t below turn them into
    // huge offsets.
    if (code < 32 || column < 0 || column >= shownColumns() || row < 0) return kTransparent;
    // In a narrow cell the column may lead into the next row: with 2 bytes per row, column 9 of
    // row 0 reads byte 2, the first of row 1.
    const size_t at = static_cast<size_t>(code - 32) * bytesPerGlyph() + static_cast<size_t>(row) * rowBytes() +
                      static_cast<size_t>(column / 4);
    // Reached when such a read leaves the last glyph.
    if (at >= glyphData.size()) return kTransparent;
    return static_cast<uint8_t>((glyphData[at] >> (2 * (column % 4))) & 3);
}

std::vector<uint8_t> FontImage::bytes() const {
    std::vector<uint8_t> out(header.begin(), header.end());
    out.insert(out.end(), glyphData.begin(), glyphData.end());
    return out;
}

FontImage makeFontImage(const std::string& name, int cellWidth, int cellHeight, int bytesPerGlyph) {
    // The header starts zeroed, so the advances and the unused name bytes stay 0 until someone
    // sets them.
    FontImage font;
    const size_t length = std::min(name.size(), kMaxNameLength);
    font.header[0] = static_cast<uint8_t>(length);
    std::copy_n(name.begin(), length, font.header.begin() + 1);
    // The casts keep only the low 8 bits, so the caller must have checked the limits of the
    // format.
    font.header[kCellWidthAt] = static_cast<uint8_t>(cellWidth);
    font.header[kCellHeightAt] = static_cast<uint8_t>(cellHeight);
    font.header[kBytesPerGlyphAt] = static_cast<uint8_t>(bytesPerGlyph);
    font.glyphData.assign(224 * static_cast<size_t>(bytesPerGlyph), 0);
    return font;
}

void setPixel(FontImage& font, uint8_t code, int row, int column, uint8_t value) {
    // The caller keeps code at 32 or above and the pixel inside the cell; at() only catches
    // offsets outside the glyph data as a whole.
    const size_t at = static_cast<size_t>(code - 32) * font.bytesPerGlyph() + static_cast<size_t>(row) * font.rowBytes() +
                      static_cast<size_t>(column / 4);
    const int shift = 2 * (column % 4);
    // Clears the pixel's two bits before setting them and leaves its three neighbours alone.
    // Column 6 has shift 4 and so changes bits 4 and 5.
    font.glyphData.at(at) = static_cast<uint8_t>((font.glyphData.at(at) & ~(3 << shift)) | ((value & 3) << shift));
}

namespace {

// Adds the fonts of `bytes` one by one, so that those before a broken one
// are kept when it throws.
void appendFonts(const std::vector<uint8_t>& bytes, std::vector<ParsedFont>& fonts) {
    // Stands at the start of a font on each round; empty input gives no fonts and no error.
    size_t at = 0;
    while (at < bytes.size()) {
        const size_t left = bytes.size() - at;
        const std::string where = "font " + std::to_string(fonts.size() + 1) + " at byte position " + std::to_string(at);
        if (left < kHeaderSize) {
            throw ConversionError(where + ": truncated header (" + std::to_string(left) + " of 240 bytes)");
        }
        ParsedFont font;
        font.position = at;
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kHeaderSize, font.image.header.begin());
        const size_t glyphBytes = 224 * static_cast<size_t>(font.image.bytesPerGlyph());
        if (font.image.header[0] > kMaxNameLength) {
            throw ConversionError(where + ": name length " + std::to_string(font.image.header[0]) + " above 11");
        }
        if (font.image.bytesPerGlyph() == 0 || font.image.cellHeight() == 0) {
            throw ConversionError(where + ": cell height and bytes per glyph must be 1 to 255");
        }
        // The header check above guarantees that this subtraction does not wrap around.
        if (left - kHeaderSize < glyphBytes) {
            throw ConversionError(where + ": truncated glyph data (" + std::to_string(left - kHeaderSize) + " of " +
                                  std::to_string(glyphBytes) + " bytes)");
        }
        auto from = bytes.begin() + static_cast<std::ptrdiff_t>(at + kHeaderSize);
        font.image.glyphData.assign(from, from + static_cast<std::ptrdiff_t>(glyphBytes));
        // With 16 bytes per glyph the next font starts 240 + 3584 = 3824 bytes further on.
        at += kHeaderSize + glyphBytes;
        fonts.push_back(std::move(font));
    }
}

}  // namespace

std::vector<ParsedFont> parseFontFilePrefix(const std::vector<uint8_t>& bytes, std::string& error) {
    // Lives outside the try block, so the fonts added before the throw survive it.
    std::vector<ParsedFont> fonts;
    error.clear();
    try {
        appendFonts(bytes, fonts);
    } catch (const ConversionError& e) {
        error = e.what();
    }
    return fonts;
}

std::vector<ParsedFont> parseFontFile(const std::vector<uint8_t>& bytes) {
    std::vector<ParsedFont> fonts;
    appendFonts(bytes, fonts);
    return fonts;
}

}  // namespace qvfont
