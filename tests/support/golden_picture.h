// Golden pictures: the monitor picture of the emulated PC compared exactly
// with a small indexed PNG committed under tests/golden/.
//
// On a mismatch the test fails naming the first differing pixel, and writes
// <name>-actual.png, <name>-expected.png and <name>-difference.png (differing
// pixels red on a dimmed copy of the expected picture) to the directory
// QUORVAN_GOLDEN_OUT names, else to the test's temporary directory.
// QUORVAN_UPDATE_GOLDEN=1 writes the actual pictures as the new golden
// files instead; review the change in the diff.
#pragma once

#include <string>

#include "platform/emulated/emulated_pc.h"

namespace quorvan::testing {

// Empty when the picture matches tests/golden/<name>.png; else what differs.
std::string compareWithGolden(emulated::EmulatedPc& pc, const std::string& name);

}  // namespace quorvan::testing
