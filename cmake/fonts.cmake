# The fonts of the build tree's fonts folder, where tests, the demo and the
# examples find them, and which installs to share/quorvan/fonts: the
# project's own font, compiled from its readable glyph source, and fonts
# converted from Debian's archive (a bitmap console font and outline fonts
# drawn anti-aliased), where their packages are installed.
# The native build converts with its own qvfont, the browser build with a
# native one (cmake/host_tools.cmake): both name the target qvfont, and
# QUORVAN_QVFONT_DEPENDS says what the conversions wait for.
set(QUORVAN_FONT_DIR ${PROJECT_BINARY_DIR}/fonts CACHE INTERNAL "The build tree's fonts folder")
set(QUORVAN_SANS_SOURCE ${PROJECT_SOURCE_DIR}/fonts/quorvan-sans-8x16.txt)
set(QUORVAN_SANS_FONT ${QUORVAN_FONT_DIR}/quorvan-sans.qvf CACHE INTERNAL "The built Quorvan Sans font image")
set(font_files ${QUORVAN_SANS_FONT})
add_custom_command(
  OUTPUT ${QUORVAN_SANS_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVAN_FONT_DIR}
  COMMAND qvfont convert ${QUORVAN_SANS_SOURCE} -o ${QUORVAN_SANS_FONT}
  DEPENDS ${QUORVAN_QVFONT_DEPENDS} ${QUORVAN_SANS_SOURCE}
  COMMENT "Building the Quorvan Sans font image"
  VERBATIM)

# A cross build's own qvfont runs under its emulator (the browser build's is
# native; the sh wrapper gets no emulator from CMake, unlike COMMAND qvfont).
set(qvfont_runner "")
if(NOT EMSCRIPTEN)
  set(qvfont_runner ${CMAKE_CROSSCOMPILING_EMULATOR})
endif()

# converted_font(NAME SOURCE [qvfont options...]) makes fonts/NAME.qvf.
function(converted_font name source)
  if(NOT EXISTS ${source})
    message(STATUS "Font ${source} not found: ${name}.qvf is not built (scripts/setup-deps installs it)")
    return()
  endif()
  set(output ${QUORVAN_FONT_DIR}/${name}.qvf)
  add_custom_command(
    OUTPUT ${output}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${QUORVAN_FONT_DIR}
    # The conversion's report (glyphs placed to keep their ink) goes beside it.
    COMMAND sh -c "\"$@\" > \"${QUORVAN_FONT_DIR}/${name}.txt\"" sh ${qvfont_runner} $<TARGET_FILE:qvfont> convert ${ARGN} ${source} -o ${output}
    DEPENDS ${QUORVAN_QVFONT_DEPENDS} ${source}
    COMMENT "Converting ${source} to ${name}.qvf"
    VERBATIM)
  set(font_files ${font_files} ${output} PARENT_SCOPE)
endfunction()
converted_font(terminus-16 /usr/share/fonts/X11/misc/ter-u16b_unicode.pcf.gz --name Terminus16)
converted_font(dejavu-sans-16 /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf --size 16 --antialias --name DejaVuSan16)
converted_font(dejavu-serif-24 /usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf --size 24 --antialias --name DejaVuSer24)
set(QUORVAN_FONT_FILES ${font_files} CACHE INTERNAL "The fonts of the build tree's fonts folder")
add_custom_target(quorvan_fonts ALL DEPENDS ${font_files})
