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
// them reaches a pause by a direct call (cmake/check_no_pause.cmake).
#pragma once

// Out of line, so that the listed name is the whole body.
#define QUORVAN_NO_PAUSE __attribute__((noinline))

#if defined(__EMSCRIPTEN__)
// The WebAssembly optimiser inlines a function with one caller whatever the
// compiler was told; one whose address is in the function table it leaves
// out of line. The pointer is never called; the linker keeps it as an
// external symbol marked used.
#define QUORVAN_KEEP_OUT_OF_LINE(function) [[gnu::used]] extern const auto kOutOfLine_##function = &function
#else
#define QUORVAN_KEEP_OUT_OF_LINE(function) static_assert(true)
#endif
