// The human-readable listing of a font file's headers.
#pragma once

#include <string>
#include <vector>

#include "font_image.h"

namespace qvfont {

// One block per font: position, name, geometry, advance widths by code.
std::string describeFonts(const std::vector<ParsedFont>& fonts);

}  // namespace qvfont
