// A case as a DOS .COM program in nasm's syntax: the steps as a real PC
// takes them, then an empty file `marker` in the current directory (so the
// test knows the picture is complete), then it halts with the picture shown.
#pragma once

#include <string>

#include "case_file.h"

namespace quorvan::oracle {

std::string comSource(const Case& c, const std::string& marker);

}  // namespace quorvan::oracle
