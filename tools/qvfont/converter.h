// One font file in, one font image out: reader, code page, layout.
#pragma once

#include <string>

#include "cell_layout.h"
#include "font_image.h"
#include "font_source.h"

namespace qvfont {

struct ConvertOptions {
    RasterOptions raster;
    std::string codePage = "CP437";
    LayoutOptions layout;
};

// Throws ConversionError whose message starts with the input's path.
FontImage convertFont(const std::string& path, const ConvertOptions& options, CellPlacement* placement = nullptr);

}  // namespace qvfont
