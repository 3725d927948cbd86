// A case played on the emulated PC through the library's machine calls, as
// a DOS-extender program would take the same steps.
#pragma once

#include <string>

#include "case_file.h"

namespace quorvan::oracle {

// Starts a fresh machine and plays the steps; false with the cause.
bool playOnMachine(const Case& c, std::string& error);

}  // namespace quorvan::oracle
