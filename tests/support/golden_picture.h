// Golden pictures of the emulated PC's monitor: the picture it shows now,
// as a small indexed PNG (only the palette entries it uses), compared with
// tests/golden/<name>.png through the golden files' comparison
// (support/golden_files.h: the three pictures on a mismatch, the first
// differing pixel named, QUORVAN_UPDATE_GOLDEN=1 to write new ones).
#pragma once

#include <string>

#include "platform/emulated/emulated_pc.h"

namespace quorvan::testing {

// Empty when the picture matches tests/golden/<name>.png; else what differs.
std::string compareWithGolden(emulated::EmulatedPc& pc, const std::string& name);

}  // namespace quorvan::testing
