// One case on DOSBox: the .COM assembled with nasm, DOSBox started under an
// X server of the test's own with a generated configuration, and DOSBox's
// own screenshot (Ctrl+F5) taken once the program has drawn its picture.
// Every process it starts (Xvfb, DOSBox, nasm, xdotool) runs in a process
// group of its own and is killed with it when the session ends, also when
// it fails; they also die with the test (parent-death signal).
#pragma once

#include <string>

#include "case_file.h"
#include "support/golden_files.h"

namespace quorvan::oracle {

// The programs a session needs; empty when all are there, else which not.
std::string missingTools();

// Runs the case in a fresh folder `workDir` and reads the screenshot into
// `picture`; false with the cause in `error`.
bool runOnDosbox(const Case& c, const std::string& workDir, testing::PngPicture& picture, std::string& error);

}  // namespace quorvan::oracle
