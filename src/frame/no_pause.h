// Marks a function that no pause of the browser build can come through.
//
// In the browser a wait gives the page its turn by unwinding the WebAssembly
// stack, and every function that might be on the stack then is compiled with
// the code that saves and restores it: every function that reaches a
// platform call, and every one that calls through a pointer. A drawing body
// marked here calls nothing of the platform (its entry point resolves the
// selector before calling it), and its calls through pointers go only to the
// forms of a kernel table, which call nothing. cmake/wasm_library.cmake lists
// these bodies so that they are left plain; the build checks that none of
// them reaches a pause by a direct call (tests/wasm/no_pause_check.cmake).
#pragma once

#if defined(__EMSCRIPTEN__)
// Out of line, so that the listed name is the whole body (the browser build
// also exports it: the WebAssembly optimiser would inline a function with
// one caller whatever the compiler was told).
#define QUORVAN_NO_PAUSE __attribute__((noinline))
#else
// Natively nothing pauses this way: the body stays inlined in its entry
// point, as fast as before the split.
#define QUORVAN_NO_PAUSE inline __attribute__((always_inline))
#endif
