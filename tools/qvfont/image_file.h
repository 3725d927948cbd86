// Writing font files whole or not at all.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvfont {

// Writes `bytes` to a temporary file beside `path` and renames it over
// `path`, so that readers see the old file or the complete new one. Throws
// ConversionError (nothing left behind) on failure.
void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes);

// The bytes of an existing file; empty when it does not exist.
std::vector<uint8_t> readExistingFile(const std::string& path);

}  // namespace qvfont
