// Reading whole input files, unpacking gzip on the way.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvfont {

// The file's bytes; gzip data (by its magic) comes back unpacked. Throws
// ConversionError when the file cannot be read or its gzip data is broken.
std::vector<uint8_t> readInputFile(const std::string& path);

// Unpacks a complete gzip stream; throws ConversionError when it is cut short
// or damaged.
std::vector<uint8_t> gunzip(const std::vector<uint8_t>& packed);

}  // namespace qvfont
