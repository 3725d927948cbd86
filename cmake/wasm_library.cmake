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
# Functions that no pause can come through, left out of Asyncify's
# instrumentation, so that only an entry point up to its platform call pays
# for the unwinding. Each calls nothing of the platform, the host or stdio;
# its only calls through pointers go to the forms of a kernel table (the
# sprite row forms), which call nothing at all:
# - the sprite drawing body, reached once the entry point has resolved the
#   selector (draw/sprites.cpp, marked QUORVAN_NO_PAUSE);
# - the sprite row dispatchers that pick a row form and call it
#   (draw/sprite_rows.cpp).
# Names as the names section spells them, without parameters ('*' matches
# any text; no commas, spaces or quotes). tests/wasm/no_pause_check.cmake
# links a probe with the unwinding's report and fails when any of them
# reaches a pause by a direct call. A name that matches nothing only costs
# speed (the link warns).
set(QUORVAN_NO_PAUSE_FUNCTIONS
  "quorvan::draw::drawSpriteInto*"
  "quorvan::draw::drawSpriteRowsCut*"
  "quorvan::draw::*::drawRowsSse2*"
  "quorvan::draw::*::drawRowSse2*")
# The sprite body is exported: so every program holds each listed function
# (a name that matches nothing makes every link warn), and the WebAssembly
# optimiser, which inlines a function with one caller whatever the compiler
# was told, leaves it out of line. A change of its parameters fails the link
# here.
target_link_options(quorvan INTERFACE
  "LINKER:--export=_ZN7quorvan4draw14drawSpriteIntoERKNS0_11VideoMemoryEssPKhRKNS0_8ClipRectE")
list(JOIN QUORVAN_NO_PAUSE_FUNCTIONS "','" quorvan_no_pause_joined)
target_link_options(quorvan INTERFACE "-sASYNCIFY_REMOVE=['${quorvan_no_pause_joined}']")
