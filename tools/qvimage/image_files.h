// Whole files in and out. Output appears under its name only when complete
// (written under a temporary name and renamed), so a failure leaves nothing.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qvimage {

// Throws ImageError naming the file when it cannot be read.
std::vector<uint8_t> readWholeFile(const std::string& path);

// Throws ImageError when the file cannot be written; nothing is left then.
void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qvimage
