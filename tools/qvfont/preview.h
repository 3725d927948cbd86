// `qvfont preview`: sample text drawn through the library on the emulated
// PC, saved as the monitor's picture.
#pragma once

#include <string>

namespace qvfont {

// Draws `text` and the table of codes 32..255 with the font found at byte
// `position` of `fontPath`; returns the process exit code (messages on
// standard error).
// `text` is UTF-8; it is drawn in the codes of `codePage`.
int runPreview(const std::string& fontPath, size_t position, const std::string& pngPath, const std::string& text,
               const std::string& codePage);

}  // namespace qvfont
