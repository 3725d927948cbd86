// PNG files of monitor pictures.
#pragma once

#include <string>

#include "platform/emulated/scanout.h"

namespace quorvan::present {

// Writes `picture` as an 8-bit RGB PNG. The file appears only when it is
// complete; on failure `error` names the cause and nothing is left behind.
bool writePng(const std::string& path, const emulated::Picture& picture, std::string& error);

}  // namespace quorvan::present
