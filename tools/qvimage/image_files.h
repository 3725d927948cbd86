// Whole files in and out. Output appears under its name only when complete
// (written under a temporary name and renamed), so a failure leaves nothing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvimage {

// The most bytes read from one input: more than a block or a PNG of the
// largest picture the tool takes (64 million pixels) needs.
inline constexpr size_t kLargestInput = size_t{512} << 20;

// Throws ImageError naming the file when it cannot be read or is larger
// than kLargestInput (an endless input such as /dev/zero).
std::vector<uint8_t> readWholeFile(const std::string& path);

// Throws ImageError when the file cannot be written; nothing is left then.
void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace qvimage
