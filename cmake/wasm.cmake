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
