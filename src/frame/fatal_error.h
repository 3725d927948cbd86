#pragma once

#include <cstdint>

namespace quorvan {

// Fatal font errors: text mode 3, "\aQUORVAN: " and the message of `code`,
// then the program ends with exit code 1, so that a parent process sees the
// failure. Never returns.
[[noreturn]] void FATALERROR(uint8_t code);

inline constexpr uint8_t kFatalFontNotFound = 1;
inline constexpr uint8_t kFatalTooManyFonts = 2;

// The exit code of FATALERROR and of a missing VBE firmware.
inline constexpr int kFatalExitCode = 1;

}  // namespace quorvan
