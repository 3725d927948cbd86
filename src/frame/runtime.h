// The run-time support the library was built on: console output that acts on
// a pending Ctrl-Break, the heap with its overflow error, and ending the
// program. Every console output of the library goes through write().
#pragma once

#include <cstdint>
#include <string_view>

namespace quorvan::runtime {

// Starts the console: text mode 3 unless the BIOS mode is 0 to 3 or 7, and
// the Ctrl-Break handler.
void startConsole();

// One console output. When a Ctrl-Break is pending once the text is written,
// empties the keyboard buffer, writes "^C" and a line end and ends the
// program with exit code 255.
void write(std::string_view text);

// Allocates `size` zeroed bytes from the run-time heap that are never freed.
// Exhaustion ends the program with run-time error 203 ("Runtime error 203 at
// SSSS:OOOO." and a line end on the console, exit code 203). Size 0 gives
// null. `caller` is the code address reported with the error.
void* heapAllocate(uint32_t size, const void* caller);

// Ends the client program with `exitCode`.
[[noreturn]] void endProgram(int exitCode);

// Ends the program with a run-time error report.
[[noreturn]] void runError(uint16_t code, const void* caller);

}  // namespace quorvan::runtime
