# The browser build, with Debian's emscripten: the library as a static
# library, the demo and the test programs as web pages (web/). Nothing here
# has threads, libpng or SDL2; the native files that need them are replaced
# by *_web.cpp files of the same job.
set(QUORVAN_BUILD_TESTS OFF CACHE BOOL "" FORCE)
set(QUORVAN_BUILD_BENCHMARKS OFF CACHE BOOL "" FORCE)
set(QUORVAN_BUILD_FUZZERS OFF CACHE BOOL "" FORCE)
set(QUORVAN_SANITIZE OFF CACHE BOOL "" FORCE)

# Sources the browser build leaves out (src/CMakeLists.txt).
set(QUORVAN_NATIVE_ONLY_SOURCES "(_native|/present/png_writer|/present/no_window)\\.cpp$")

# The same C++ runs natively and in the page: no exceptions are thrown.
add_compile_options(-fno-exceptions)
