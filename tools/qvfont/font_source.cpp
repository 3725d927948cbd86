/*
 * Reads a file and picks its reader by content. PSF and glyph text have their own tests; whatever
 * fails both goes to FreeType, which does its own format check.
 */
#include "font_source.h"

#include <filesystem>

#include "conversion_error.h"
#include "file_bytes.h"
#include "freetype_reader.h"
#include "glyph_text_reader.h"
#include "psf_reader.h"

namespace qvfont {

std::unique_ptr<FontSource> openFontSource(const std::string& path, const RasterOptions& options) {
    try {
        std::vector<uint8_t> bytes = readInputFile(path);
        if (bytes.empty()) throw ConversionError("empty file");
        if (looksLikePsf(bytes)) {
            std::string stem = std::filesystem::path(path).filename().string();
            // Cuts at the first dot, so that font.psf.gz gives font; a name without a dot stays
            // whole.
            stem = stem.substr(0, stem.find('.'));
            return readPsf(std::move(bytes), stem);
        }
        if (looksLikeGlyphText(bytes)) return readGlyphText(bytes);
        return readWithFreeType(std::move(bytes), options);
    } catch (const ConversionError& e) {
        throw ConversionError(path + ": " + e.what());
    }
}

}  // namespace qvfont
