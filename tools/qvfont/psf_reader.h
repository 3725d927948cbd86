// Linux console fonts: PSF1 and PSF2, with or without a Unicode table.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "font_source.h"

namespace qvfont {

bool looksLikePsf(const std::vector<uint8_t>& bytes);

// Parses unpacked PSF data; throws ConversionError for a malformed or
// truncated font.
std::unique_ptr<FontSource> readPsf(std::vector<uint8_t> bytes, const std::string& name);

}  // namespace qvfont
