/*
 * Turns a PSF file into a font source in three steps: the header gives cell size, glyph count and
 * offsets, the bitmaps are cut out into one vector per glyph, and the optional table maps code
 * points to glyph numbers. PSF1 and PSF2 differ in header and table encoding but end up in the
 * same PsfSource, which expands packed bits to coverage when a glyph is asked for. Sizes are
 * checked against the file's length before the bitmaps are read.
 */
#include "psf_reader.h"

#include <map>

#include "conversion_error.h"

namespace qvfont {

namespace {

constexpr uint8_t kPsf1Magic[2] = {0x36, 0x04};
constexpr uint8_t kPsf2Magic[4] = {0x72, 0xB5, 0x4A, 0x86};
constexpr uint8_t kPsf1Mode512 = 0x01;
constexpr uint8_t kPsf1ModeHasTable = 0x02;
constexpr uint8_t kPsf1ModeSeq = 0x04;
constexpr uint32_t kPsf2HasTable = 0x01;

// Little-endian. The top byte is widened to unsigned first, because shifting it left by 24 as an
// int could reach the sign bit. The caller makes sure that at + 3 is inside the data.
uint32_t le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}

class PsfSource : public FontSource {
public:
    PsfSource(std::string name, int width, int height, std::vector<std::vector<uint8_t>> glyphs,
              std::map<uint32_t, size_t> unicodeMap, bool hasTable)
        : name_(std::move(name)), width_(width), height_(height), glyphs_(std::move(glyphs)),
          unicodeMap_(std::move(unicodeMap)), hasTable_(hasTable) {}

    std::string name() const override { return name_; }
    bool unicodeKeys() const override { return hasTable_; }
    // Console glyphs fill the whole cell; its bottom row is the lowest.
    std::optional<FixedCell> fixedCell() const override { return FixedCell{height_, 0}; }

    std::optional<SourceGlyph> glyph(uint32_t key) override {
        // Without a table the key is the glyph number itself; keys past the last glyph yield
        // nothing.
        size_t index = key;
        if (hasTable_) {
            auto it = unicodeMap_.find(key);
            if (it == unicodeMap_.end()) return std::nullopt;
            index = it->second;
        }
        if (index >= glyphs_.size()) return std::nullopt;
        SourceGlyph g;
        g.left = 0;
        g.top = height_;
        g.width = width_;
        g.height = height_;
        g.advance = width_;
        g.coverage.assign(static_cast<size_t>(width_) * height_, 0);
        const auto& bits = glyphs_[index];
        // Width 12 takes (12 + 7) / 8 = 2 bytes a row, so row 3, column 9 is byte 3 * 2 + 1 = 7
        // under mask 0x80 >> 1 = 0x40.
        const int rowBytes = (width_ + 7) / 8;
        for (int r = 0; r < height_; ++r) {
            for (int c = 0; c < width_; ++c) {
                // Rows are padded to whole bytes, the leftmost pixel in the top bit.
                if (bits[static_cast<size_t>(r) * rowBytes + c / 8] & (0x80 >> (c % 8))) {
                    g.coverage[static_cast<size_t>(r) * width_ + c] = 255;
                }
            }
        }
        return g;
    }

private:
    std::string name_;
    int width_, height_;
    std::vector<std::vector<uint8_t>> glyphs_;
    std::map<uint32_t, size_t> unicodeMap_;
    bool hasTable_;
};

[[noreturn]] void truncated(const char* what) {
    throw ConversionError(std::string("truncated PSF font: the file ends inside its ") + what);
}

// PSF2 table entries are UTF-8; one code point at `at`, or -1 when malformed.
int64_t decodeUtf8(const std::vector<uint8_t>& b, size_t& at) {
    uint8_t lead = b[at++];
    int extra = lead < 0x80 ? 0 : (lead & 0xE0) == 0xC0 ? 1 : (lead & 0xF0) == 0xE0 ? 2 : (lead & 0xF8) == 0xF0 ? 3 : -1;
    if (extra < 0) return -1;
    // The lead byte keeps 7, 5, 4 or 3 payload bits. In hex, C3 A9 has one extra byte, so C3 & 1F
    // = 3, and (3 << 6) | 29 gives E9.
    uint32_t cp = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int i = 0; i < extra; ++i) {
        if (at >= b.size() || (b[at] & 0xC0) != 0x80) return -1;
        cp = (cp << 6) | (b[at++] & 0x3F);
    }
    return cp;
}

}  // namespace

bool looksLikePsf(const std::vector<uint8_t>& b) {
    if (b.size() >= 2 && b[0] == kPsf1Magic[0] && b[1] == kPsf1Magic[1]) return true;
    return b.size() >= 4 && b[0] == kPsf2Magic[0] && b[1] == kPsf2Magic[1] && b[2] == kPsf2Magic[2] &&
           b[3] == kPsf2Magic[3];
}

// Call only with data that looksLikePsf accepted: the first byte is read without a length test,
// and whatever does not start like PSF1 is taken for PSF2.
std::unique_ptr<FontSource> readPsf(std::vector<uint8_t> b, const std::string& name) {
    int width = 0, height = 0;
    size_t count = 0, glyphBytes = 0, glyphsAt = 0;
    bool hasTable = false, psf2 = false;
    if (b[0] == kPsf1Magic[0]) {
        if (b.size() < 4) truncated("header");
        const uint8_t mode = b[2];
        width = 8;
        height = b[3];
        count = (mode & kPsf1Mode512) ? 512 : 256;
        glyphBytes = height;
        glyphsAt = 4;
        hasTable = (mode & (kPsf1ModeHasTable | kPsf1ModeSeq)) != 0;
    } else {
        psf2 = true;
        if (b.size() < 32) truncated("header");
        const uint32_t headerSize = le32(b, 8), flags = le32(b, 12), length = le32(b, 16), charSize = le32(b, 20);
        const uint32_t h = le32(b, 24), w = le32(b, 28);
        // Row padding counts in charSize: 12 x 24 needs 24 * 2 = 48 bytes.
        if (headerSize < 32 || w == 0 || h == 0 || w > 255 || h > 255 || length == 0 || length > 65536 ||
            charSize != h * ((w + 7) / 8)) {
            throw ConversionError("malformed PSF2 header (size " + std::to_string(w) + " x " + std::to_string(h) +
                                  ", " + std::to_string(length) + " glyphs of " + std::to_string(charSize) + " bytes)");
        }
        width = static_cast<int>(w);
        height = static_cast<int>(h);
        count = length;
        glyphBytes = charSize;
        glyphsAt = headerSize;
        hasTable = (flags & kPsf2HasTable) != 0;
    }
    // Has to precede the division below, since a PSF1 height of 0 makes glyphBytes 0.
    if (height == 0) throw ConversionError("malformed PSF font: glyph height 0");
    // The first test keeps the subtraction from wrapping; the division compares counts without
    // relying on a product not yet known to fit the file.
    if (glyphsAt > b.size() || (b.size() - glyphsAt) / glyphBytes < count) truncated("glyph bitmaps");

    std::vector<std::vector<uint8_t>> glyphs(count);
    for (size_t i = 0; i < count; ++i) {
        auto from = b.begin() + static_cast<std::ptrdiff_t>(glyphsAt + i * glyphBytes);
        glyphs[i].assign(from, from + static_cast<std::ptrdiff_t>(glyphBytes));
    }

    // The Unicode table: per glyph a list of code points, then sequences
    // (which a one-code font cannot use), then a terminator.
    std::map<uint32_t, size_t> unicodeMap;
    if (hasTable) {
        size_t at = glyphsAt + count * glyphBytes;
        for (size_t i = 0; i < count; ++i) {
            bool inSequence = false;
            for (;;) {
                if (psf2) {
                    if (at >= b.size()) truncated("Unicode table");
                    // FF and FE never occur in UTF-8, so they are tested before decoding: FF ends
                    // the glyph's entry, FE starts a sequence.
                    if (b[at] == 0xFF) { ++at; break; }
                    if (b[at] == 0xFE) { ++at; inSequence = true; continue; }
                    int64_t cp = decodeUtf8(b, at);
                    if (cp < 0) throw ConversionError("malformed PSF2 Unicode table: bad UTF-8 for glyph " + std::to_string(i));
                    // Members of a sequence are decoded only to move past them. emplace keeps the
                    // first glyph that claims a code point; later claims are ignored.
                    if (!inSequence) unicodeMap.emplace(static_cast<uint32_t>(cp), i);
                } else {
                    if (at + 2 > b.size()) truncated("Unicode table");
                    uint32_t v = b[at] | (b[at + 1] << 8);
                    at += 2;
                    // The 16-bit form uses FFFF and FFFE in the same two roles.
                    if (v == 0xFFFF) break;
                    if (v == 0xFFFE) { inSequence = true; continue; }
                    if (!inSequence) unicodeMap.emplace(v, i);
                }
            }
        }
    }
    return std::make_unique<PsfSource>(name, width, height, std::move(glyphs), std::move(unicodeMap), hasTable);
}

}  // namespace qvfont
