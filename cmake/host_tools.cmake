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

# The fonts, as the native build makes them.
set(QUORVAN_QVFONT_DEPENDS ${host_qvfont_depends})
include(${PROJECT_SOURCE_DIR}/cmake/fonts.cmake)
