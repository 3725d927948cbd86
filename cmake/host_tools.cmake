# The browser build converts fonts with the native qvfont: built from this
# source tree into host-tools/, or the one named by QUORVAN_HOST_QVFONT (for
# example build/default/tools/qvfont/qvfont, to skip that build).
set(QUORVAN_HOST_QVFONT "" CACHE FILEPATH "A native qvfont for the browser build's fonts")

add_executable(qvfont IMPORTED GLOBAL)
if(QUORVAN_HOST_QVFONT)
  set_target_properties(qvfont PROPERTIES IMPORTED_LOCATION ${QUORVAN_HOST_QVFONT})
  set(host_qvfont_depends ${QUORVAN_HOST_QVFONT})
else()
  include(ExternalProject)
  set(host_tools_dir ${PROJECT_BINARY_DIR}/host-tools)
  # No toolchain file and no emscripten compilers: a plain native build.
  ExternalProject_Add(quorvan_host_tools
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${host_tools_dir}
    CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DQUORVAN_BUILD_TESTS=OFF -DQUORVAN_BUILD_BENCHMARKS=OFF
    BUILD_COMMAND ${CMAKE_COMMAND} --build <BINARY_DIR> --target qvfont
    BUILD_BYPRODUCTS ${host_tools_dir}/tools/qvfont/qvfont
    INSTALL_COMMAND ""
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD ON)
  set_target_properties(qvfont PROPERTIES IMPORTED_LOCATION ${host_tools_dir}/tools/qvfont/qvfont)
  set(host_qvfont_depends quorvan_host_tools ${host_tools_dir}/tools/qvfont/qvfont)
endif()

# The project's own font, as the native build makes it.
set(QUORVAN_SANS_SOURCE ${PROJECT_SOURCE_DIR}/fonts/quorvan-sans-8x16.txt)
set(QUORVAN_SANS_FONT ${PROJECT_BINARY_DIR}/fonts/quorvan-sans.qvf CACHE INTERNAL "The built Quorvan Sans font image")
add_custom_command(
  OUTPUT ${QUORVAN_SANS_FONT}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/fonts
  COMMAND qvfont convert ${QUORVAN_SANS_SOURCE} -o ${QUORVAN_SANS_FONT}
  DEPENDS ${host_qvfont_depends} ${QUORVAN_SANS_SOURCE}
  COMMENT "Building the Quorvan Sans font image"
  VERBATIM)
add_custom_target(quorvan_fonts ALL DEPENDS ${QUORVAN_SANS_FONT})
