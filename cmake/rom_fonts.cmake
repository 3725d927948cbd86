# Makes the VGA's ROM fonts (8 x 16, 8 x 14, 8 x 8, code page 437) from
# Debian's console fonts (package console-data): PSF version 1 files, each
# glyph one byte per row with the leftmost pixel in bit 7.
#   cmake -DFONTS=/usr/share/consolefonts -DOUTPUT=rom_fonts.cpp -P rom_fonts.cmake
#
# Each ROM font is a list of pieces FILE:FIRST:LAST:AT (hexadecimal): glyphs
# FIRST to LAST of FILE become characters AT onward. console-data carries the
# 8 x 16 set nearly whole: its default font redraws the hyphen, the zero,
# the at sign and the upper integral (F4h), which its Greek VGA font keeps
# as the ROM has them. For 14 and 8 lines it has the ROM's ASCII half and its
# box drawing in fonts of other code pages that share those halves with code
# page 437 (866 and 737), and the accented letters and symbols of 437 in its
# Nordic sibling 865, which differs from 437 in three characters that
# code page 850 carries (the cent and yen signs and the right guillemet);
# the 866 font's smiling face (01h) differs from the ROM's, the 737 font's
# does not. Those accented letters and symbols are not the ROM's drawings,
# only the same characters.
set(rom_font_8x16 "default8x16:00:FF:00"
  "gr737-9x16:2D:2D:2D" "gr737-9x16:30:30:30" "gr737-9x16:40:40:40" "gr737-9x16:F4:F4:F4")
set(rom_font_8x14
  "alt-8x14:00:7F:00" "gr8x14:01:01:01" "cp865-8x14:80:AF:80" "alt-8x14:B0:DF:B0" "cp865-8x14:E0:FF:E0"
  "cp850-8x14:BD:BD:9B" "cp850-8x14:BE:BE:9D" "cp850-8x14:AF:AF:AF")
set(rom_font_8x8
  "iso01a-8x8:00:7F:00" "cp865-8x8:80:AF:80" "gr8x8:B0:DF:B0" "cp865-8x8:E0:FF:E0"
  "cp850-8x8:BD:BD:9B" "cp850-8x8:BE:BE:9D" "cp850-8x8:AF:AF:AF")

find_program(GZIP gzip REQUIRED)
set(work ${OUTPUT}.psf)

# The glyphs of FILE as hexadecimal text into `hex`, their height into `rows`.
function(read_psf name hex rows)
  set(path ${FONTS}/${name}.psf.gz)
  if(NOT EXISTS ${path})
    message(FATAL_ERROR "${path} is missing: the ROM fonts are made from the console-data package's fonts (scripts/setup-deps installs it)")
  endif()
  execute_process(COMMAND ${GZIP} -dc ${path} OUTPUT_FILE ${work} RESULT_VARIABLE failed)
  file(READ ${work} data HEX)
  file(REMOVE ${work})
  string(SUBSTRING "${data}" 0 4 magic)
  if(failed OR NOT magic STREQUAL "3604")
    message(FATAL_ERROR "${path} is not a PSF version 1 font")
  endif()
  string(SUBSTRING "${data}" 6 2 height)
  math(EXPR height "0x${height}")
  string(SUBSTRING "${data}" 8 -1 glyphs)
  set(${hex} "${glyphs}" PARENT_SCOPE)
  set(${rows} ${height} PARENT_SCOPE)
endfunction()

set(out "// Generated from ${FONTS} by cmake/rom_fonts.cmake; do not edit.\n#include \"platform/emulated/rom_fonts.h\"\n\nnamespace quorvan::emulated {\n")
foreach(size 8x16 8x14 8x8)
  string(REGEX REPLACE "^8x" "" height ${size})
  foreach(c RANGE 255)
    set(glyph_${c} "")
  endforeach()
  foreach(piece IN LISTS rom_font_${size})
    string(REPLACE ":" ";" parts "${piece}")
    list(GET parts 0 file)
    list(GET parts 1 first)
    list(GET parts 2 last)
    list(GET parts 3 at)
    read_psf(${file} hex rows)
    if(NOT rows EQUAL height)
      message(FATAL_ERROR "${file} has ${rows}-line glyphs, not ${height}")
    endif()
    math(EXPR first "0x${first}")
    math(EXPR last "0x${last}")
    math(EXPR at "0x${at}")
    foreach(g RANGE ${first} ${last})
      math(EXPR c "${at} + ${g} - ${first}")
      math(EXPR offset "${g} * ${height} * 2")
      math(EXPR length "${height} * 2")
      string(SUBSTRING "${hex}" ${offset} ${length} bytes)
      string(REGEX REPLACE "(..)" "0x\\1," bytes "${bytes}")
      set(glyph_${c} "${bytes}")
    endforeach()
  endforeach()
  string(APPEND out "\nconst uint8_t kRomFont${size}[256 * ${height}] = {\n")
  foreach(c RANGE 255)
    if(glyph_${c} STREQUAL "")
      message(FATAL_ERROR "the ${size} ROM font has no glyph for character ${c}")
    endif()
    string(APPEND out "    ${glyph_${c}}\n")
  endforeach()
  string(APPEND out "};\n")
endforeach()
string(APPEND out "\n}  // namespace quorvan::emulated\n")
file(WRITE ${OUTPUT}.tmp "${out}")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
