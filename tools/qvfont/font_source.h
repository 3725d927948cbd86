// A font file opened by one of the readers: glyphs looked up by the font's
// own character keys, which are Unicode code points or the font's native
// 8-bit codes.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "glyph_set.h"

namespace qvfont {

// How outline fonts are turned into pixels; bitmap fonts take their strike.
struct RasterOptions {
    int pixelSize = 0;      // outline fonts: the pixel size (required); bitmap fonts: the strike height, 0 = first
    bool antiAlias = false; // outline fonts: coverage instead of mono pixels
};

class FontSource {
public:
    virtual ~FontSource() = default;
    // The font's family name as it gives it.
    virtual std::string name() const = 0;
    // True when keys are Unicode code points, false for native 8-bit codes.
    virtual bool unicodeKeys() const = 0;
    virtual std::optional<FixedCell> fixedCell() const { return std::nullopt; }
    // The glyph for `key`, or none when the font has no glyph for it. Throws
    // ConversionError when the font data behind the glyph is broken.
    virtual std::optional<SourceGlyph> glyph(uint32_t key) = 0;
};

// Opens a font file of any supported format (gzipped or not), judged by its
// content. Throws ConversionError naming the file and the cause.
std::unique_ptr<FontSource> openFontSource(const std::string& path, const RasterOptions& options);

}  // namespace qvfont
