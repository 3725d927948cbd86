// Fonts from Debian packages that the converter's tests read (installed by
// scripts/setup-deps), and a skip for a package that is really absent.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace quorvan::testing {

inline const std::string kMiscFonts = "/usr/share/fonts/X11/misc/";
inline const std::string k75dpiFonts = "/usr/share/fonts/X11/75dpi/";
inline const std::string kConsoleFonts = "/usr/share/consolefonts/";

// xfonts-terminus: Unicode Terminus 8 x 16 and its 8-bit charsets.
inline std::string terminus16(const std::string& charset) { return kMiscFonts + "ter-u16n_" + charset + ".pcf.gz"; }
// xfonts-75dpi: proportional Helvetica 12, Latin-1.
inline const std::string kHelvetica12 = k75dpiFonts + "helvR12-ISO8859-1.pcf.gz";
// console-setup-linux: PSF1 with a Unicode table, PSF2 16 x 32.
inline const std::string kVgaPsf1 = kConsoleFonts + "Uni2-VGA16.psf.gz";
inline const std::string kTerminusPsf2 = kConsoleFonts + "Lat15-Terminus32x16.psf.gz";
// fonts-terminus-otb: the Terminus strikes as OpenType bitmaps.
inline const std::string kTerminusOtb = "/usr/share/fonts/opentype/terminus/terminus-normal.otb";
// fonts-dejavu-core: outline fonts.
inline const std::string kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
inline const std::string kDejaVuSans = kDejaVuDir + "DejaVuSans.ttf";
inline const std::string kDejaVuSerif = kDejaVuDir + "DejaVuSerif.ttf";
inline const std::string kDejaVuSansMono = kDejaVuDir + "DejaVuSansMono.ttf";

}  // namespace quorvan::testing

#define REQUIRE_FONT_FILE(path)                                                              \
    do {                                                                                     \
        if (!std::filesystem::exists(path)) GTEST_SKIP() << "font package absent: " << (path); \
    } while (0)
