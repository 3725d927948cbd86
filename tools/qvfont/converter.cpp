/*
 * Runs code page, reader, glyph collection and layout in turn for one font file.
 */
#include "converter.h"

#include "code_page.h"
#include "conversion_error.h"
#include "glyph_collector.h"

namespace qvfont {

FontImage convertFont(const std::string& path, const ConvertOptions& options, CellPlacement* placement) {
    const CodePage codePage(options.codePage);
    auto source = openFontSource(path, options.raster);
    // openFontSource already puts the path before its messages, so it stays outside; inside, the
    // path would appear twice.
    try {
        return layoutFont(collectGlyphs(*source, codePage), options.layout, placement);
    } catch (const ConversionError& e) {
        throw ConversionError(path + ": " + e.what());
    }
}

}  // namespace qvfont
