# quorvan_web_page(): makes a program of the browser build a web page. This
# file works in this source tree (web/CMakeLists.txt), under add_subdirectory
# of it, and installed beside the CMake package (find_package(quorvan) under
# emcmake cmake includes it). QUORVAN_WEB_TEMPLATE_DIR names the folder of
# the page's template, script and style; QUORVAN_FONT_DIR the fonts.
#
# quorvan_web_page(TARGET [TITLE text] [ARGS "arguments"] [HOLD ms]
#                  [FONTS name...] [FILES file...] [OUTPUT_DIRECTORY dir])
#
# writes TARGET.html, TARGET.js and TARGET.wasm, with the page's shared
# script and style, into OUTPUT_DIRECTORY (by default the caller's build
# folder; this project's own pages go to build/wasm/web), and an index.html
# there that lists the pages made in that folder.
#   ARGS   the program's default arguments (the URL's ?args= replaces them)
#   HOLD   keep each picture the program saves on screen so long
#   FONTS  fonts by name (quorvan-sans, dejavu-sans-16, ...), packed into
#          the program's working folder, where LOADFONT("NAME.qvf") opens them
#   FILES  data files the program opens, packed at the path given (relative
#          ones from the caller's source folder, at that relative path)
# The library's own link options (Asyncify, memory growth) come with the
# quorvan target; the page's with this function.

# Pages link at -O2: as small and as fast as at -O3 here, in half the time.
# (Cached: the function reads it from whichever folder calls it.)
set(QUORVAN_PAGE_LINK_OPTIONS
  -O2
  -sENVIRONMENT=web
  -sEXIT_RUNTIME=1
  -sEXPORTED_RUNTIME_METHODS=['ENV','FS']
  -sINVOKE_RUN=1
  CACHE INTERNAL "The link options of a page")

function(quorvan_web_page target)
  cmake_parse_arguments(PAGE "" "TITLE;ARGS;HOLD;OUTPUT_DIRECTORY" "FONTS;FILES" ${ARGN})
  if(NOT PAGE_HOLD)
    set(PAGE_HOLD 0)
  endif()
  if(NOT PAGE_TITLE)
    set(PAGE_TITLE ${target})
  endif()
  if(NOT PAGE_OUTPUT_DIRECTORY)
    if(PROJECT_NAME STREQUAL "quorvan" AND QUORVAN_WEB_DIR)
      set(PAGE_OUTPUT_DIRECTORY ${QUORVAN_WEB_DIR})
    else()
      set(PAGE_OUTPUT_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
    endif()
  endif()
  if(NOT EXISTS "${QUORVAN_WEB_TEMPLATE_DIR}/page.html.in")
    message(FATAL_ERROR "quorvan_web_page: no page template in '${QUORVAN_WEB_TEMPLATE_DIR}'")
  endif()
  set(options ${QUORVAN_PAGE_LINK_OPTIONS})
  set(packed "")
  foreach(name IN LISTS PAGE_FONTS)
    string(REGEX REPLACE "\\.qvf$" "" name "${name}")
    set(file ${QUORVAN_FONT_DIR}/${name}.qvf)
    # Installed fonts exist; this tree's are made by its build (QUORVAN_FONT_FILES).
    if(NOT EXISTS "${file}" AND NOT "${file}" IN_LIST QUORVAN_FONT_FILES)
      message(FATAL_ERROR "quorvan_web_page(${target}): no font ${name} in ${QUORVAN_FONT_DIR}")
    endif()
    list(APPEND options "SHELL:--embed-file ${file}@/${name}.qvf")
    list(APPEND packed ${file})
  endforeach()
  foreach(file IN LISTS PAGE_FILES)
    if(IS_ABSOLUTE "${file}")
      list(APPEND options "SHELL:--embed-file ${file}@${file}")
      list(APPEND packed ${file})
    else()
      list(APPEND options "SHELL:--embed-file ${CMAKE_CURRENT_SOURCE_DIR}/${file}@${file}")
      list(APPEND packed ${CMAKE_CURRENT_SOURCE_DIR}/${file})
    endif()
  endforeach()
  target_link_options(${target} PRIVATE ${options})
  set_target_properties(${target} PROPERTIES
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY ${PAGE_OUTPUT_DIRECTORY}
    LINK_DEPENDS "${packed}")
  if(PAGE_FONTS AND TARGET quorvan_fonts)
    add_dependencies(${target} quorvan_fonts)
  endif()
  set(PAGE_PROGRAM ${target})
  configure_file(${QUORVAN_WEB_TEMPLATE_DIR}/page.html.in ${PAGE_OUTPUT_DIRECTORY}/${target}.html @ONLY)
  foreach(file quorvan-page.js quorvan-page.css)
    configure_file(${QUORVAN_WEB_TEMPLATE_DIR}/${file} ${PAGE_OUTPUT_DIRECTORY}/${file} COPYONLY)
  endforeach()
  # The folder's index.html, written once the whole project is read.
  get_property(folders GLOBAL PROPERTY QUORVAN_WEB_PAGE_FOLDERS)
  if(NOT PAGE_OUTPUT_DIRECTORY IN_LIST folders)
    set_property(GLOBAL APPEND PROPERTY QUORVAN_WEB_PAGE_FOLDERS ${PAGE_OUTPUT_DIRECTORY})
    # A deferred call reads its variables when it runs: the folder goes in now.
    cmake_language(EVAL CODE
      "cmake_language(DEFER DIRECTORY [[${CMAKE_SOURCE_DIR}]] CALL _quorvan_web_index [[${PAGE_OUTPUT_DIRECTORY}]])")
  endif()
  string(MD5 key "${PAGE_OUTPUT_DIRECTORY}")
  string(REPLACE "&" "&amp;" title "${PAGE_TITLE}")
  string(REPLACE "<" "&lt;" title "${title}")
  set_property(GLOBAL APPEND PROPERTY QUORVAN_WEB_PAGES_${key} "<li><a href=\"${target}.html\">${title}</a></li>")
endfunction()

function(_quorvan_web_index folder)
  string(MD5 key "${folder}")
  get_property(items GLOBAL PROPERTY QUORVAN_WEB_PAGES_${key})
  list(JOIN items "\n" items)
  file(CONFIGURE OUTPUT ${folder}/index.html CONTENT
"<!doctype html>
<html lang=\"en\">
<head><meta charset=\"utf-8\"><title>quorvan in the browser</title><link rel=\"stylesheet\" href=\"quorvan-page.css\"></head>
<body><main>
<h1>quorvan in the browser</h1>
<ul>
${items}
</ul>
</main></body>
</html>
" @ONLY)
endfunction()
