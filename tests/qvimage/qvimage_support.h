// Running qvimage and pngquant as child processes, and the pictures from
// Debian's archive that the tests use (skipped where not installed).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "present/capture_files.h"
#include "support/child_process.h"

namespace quorvan::testing {

inline ChildResult qvimage(std::vector<std::string> args) {
    args.insert(args.begin(), QVIMAGE_PATH);
    return runProgram(args, {});
}

inline const char* const kPngquant = "/usr/bin/pngquant";

// Reduces a picture to `colours` with pngquant, without dithering.
inline bool pngquantTo(const std::string& in, const std::string& out, int colours = 256) {
    const ChildResult r = runProgram({kPngquant, "--nofs", "--speed", "1", "--force", "--output", out,
                                      std::to_string(colours), in},
                                     {});
    return r.exitCode == 0 || r.exitCode == 99;  // 99: quality below the minimum, written anyway
}

// desktop-base: GRUB and boot backgrounds; adwaita-icon-theme: icons.
inline const char* const kSoftwaves640 = "/usr/share/desktop-base/softwaves-theme/grub/grub-4x3.png";
inline const char* const kSpacefun640 = "/usr/share/desktop-base/spacefun-theme/grub/grub-4x3.png";
inline const char* const kSoftwaves1920 = "/usr/share/desktop-base/softwaves-theme/grub/grub-16x9.png";
inline const char* const kHomeworld1920 = "/usr/share/plymouth/themes/homeworld/plymouth_background_homeworld.png";
inline const char* const kFutureIndexed = "/usr/share/desktop-base/futureprototype-theme/grub/grub-4x3.png";
inline const char* const kFolderIcon = "/usr/share/icons/Adwaita/48x48/places/folder.png";

#define REQUIRE_FILE(path)                                                    \
    do {                                                                      \
        if (!::quorvan::testing::fileExists(path)) GTEST_SKIP() << (path) << " is not installed"; \
    } while (0)

}  // namespace quorvan::testing
