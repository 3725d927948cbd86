// The code address that a run-time error report names: where the current
// function was called from. WebAssembly code has no addresses a program can
// read, so the browser build names none.
#pragma once

#ifdef __EMSCRIPTEN__
#define QUORVAN_RETURN_ADDRESS() static_cast<const void*>(nullptr)
#else
#define QUORVAN_RETURN_ADDRESS() __builtin_return_address(0)
#endif
