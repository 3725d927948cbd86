// Reading whole input files, unpacking gzip on the way. Files and unpacked
// data are read up to a limit, so that an endless input (/dev/zero) or a
// small gzip bomb ends with a clear error instead of all the memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qvfont {

// The most bytes read from a file, and unpacked from gzip data: room for the
// largest font files there are (a CJK TrueType font is some 20 MiB).
inline constexpr size_t kLargestInput = size_t{64} << 20;

// The file's bytes; gzip data (by its magic) comes back unpacked. Throws
// ConversionError when the file cannot be read, is larger than
// kLargestInput or its gzip data is broken or unpacks to more.
std::vector<uint8_t> readInputFile(const std::string& path);

// The file's bytes as they are into `bytes`; false when there is no such
// file. Throws ConversionError when it cannot be read or is larger than
// `limit`.
bool readBoundedFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit = kLargestInput);

// Unpacks a complete gzip stream of at most `limit` unpacked bytes; throws
// ConversionError when it is cut short, damaged or larger.
std::vector<uint8_t> gunzip(const std::vector<uint8_t>& packed, size_t limit = kLargestInput);

}  // namespace qvfont
