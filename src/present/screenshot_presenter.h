// Screenshots of a run as PNG files (indexed in the 256-colour modes, RGB in
// the text modes).
//
// - A file name: the picture the monitor shows when the program ends, by a
//   normal exit, a fatal message, Ctrl-Break or the window closed.
// - A folder name, ending in '/': one numbered file (0001.png, 0002.png,
//   ...) with the last picture of every mode before a mode set replaces it,
//   and one at the end, so a headless run leaves the picture of each stage.
//   The folder is made if its parent exists.
#pragma once

#include <memory>
#include <string>

#include "present/presenter.h"

namespace quorvan::present {

// Null with `error` set when nothing can be written at `target`.
std::unique_ptr<Presenter> openScreenshots(const std::string& target, std::string& error);

}  // namespace quorvan::present
