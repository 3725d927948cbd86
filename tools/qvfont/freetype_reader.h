// Fonts that FreeType reads: BDF, PCF, OpenType bitmap (OTB) strikes, and
// TrueType/OpenType outlines at a chosen pixel size.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "font_source.h"

namespace qvfont {

// Opens unpacked font data with FreeType; throws ConversionError when
// FreeType cannot read it or no size fits the options.
std::unique_ptr<FontSource> readWithFreeType(std::vector<uint8_t> bytes, const RasterOptions& options);

}  // namespace qvfont
