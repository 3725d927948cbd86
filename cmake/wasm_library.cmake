# The library in the browser build: a static library. Its start-up runs
# from a constructor in the host's lifecycle file, which no program calls,
# and the WebAssembly linker keeps a constructor only when something else of
# its file is kept: exporting the start-up function keeps both, in every
# program that links the library.
add_library(quorvan STATIC $<TARGET_OBJECTS:quorvan_objects> $<TARGET_OBJECTS:quorvan_tool_parts>)
add_library(quorvan::quorvan ALIAS quorvan)
target_include_directories(quorvan PUBLIC
  $<BUILD_INTERFACE:${PROJECT_SOURCE_DIR}/include>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
target_link_options(quorvan INTERFACE "LINKER:--export=_ZN7quorvan4host20startFromEnvironmentEv")
# Its zero-time turns to the browser (platform/emulated/browser_turn_web.cpp)
# sleep as emscripten_sleep does: Asyncify unwinds through them.
target_link_options(quorvan INTERFACE "-sASYNCIFY_IMPORTS=['qv_browser_turn_now']")
# Asyncify lets a program that loops like a DOS program give the browser its
# turn (qv_machine_wait_retrace, keyboard waits, each frame); the emulated
# PC's memory grows as modes and fonts need it. Every program that links the
# library needs these, in this tree or from the installed package.
target_link_options(quorvan INTERFACE
  -sASYNCIFY=1
  -sASYNCIFY_STACK_SIZE=65536
  -sALLOW_MEMORY_GROWTH=1
  -sINITIAL_MEMORY=33554432)
