# The browser build, with Debian's emscripten: the library as a static
# library, the demo and the test programs as web pages (web/). Nothing here
# has threads, libpng or SDL2; each room's CMakeLists.txt under src/ puts
# *_web.cpp files of the same job in place of the native files that need
# them.
set(QUORVAN_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QUORVAN_BUILD_BENCHMARKS OFF CACHE BOOL "" FORCE)
set(QUORVAN_BUILD_FUZZERS OFF CACHE BOOL "" FORCE)
set(QUORVAN_SANITIZE OFF CACHE BOOL "" FORCE)

# The same C++ runs natively and in the page: no exceptions are thrown.
add_compile_options(-fno-exceptions)

# WebAssembly SIMD: the kernels' SSE2 and SSSE3 forms build as 128-bit
# vector code through emscripten's SSE headers (src/base/cpu_features.h).
# Every engine of the last years runs it; a module with SIMD does not load
# in one that does not.
# QUORVAN_WASM_SIMD=OFF builds the portable forms alone (the speed table's
# "before"). Bulk memory makes memset and memcpy single instructions.
option(QUORVAN_WASM_SIMD "Build the kernels' WebAssembly SIMD forms" ON)
add_compile_options(-mbulk-memory)
add_link_options(-mbulk-memory)
if(QUORVAN_WASM_SIMD)
  add_compile_options(-msimd128 -msse2 -mssse3)
  add_link_options(-msimd128)
endif()
