// What the emulated PC is made of, and how it is read from the environment.
#pragma once

#include <cstdint>
#include <cstdio>

namespace quorvan::emulated {

struct MachineConfig {
    uint16_t vbeVersion = 0x0200;   // 0 = no VBE firmware, 0x0102, 0x0200, 0x0300
    uint8_t biosMode = 3;           // BIOS video mode at power-on
    uint32_t videoMemoryMb = 8;     // 1 to 256
    bool heapLimited = false;
    uint32_t heapLimit = 0;         // bytes the run-time heap may hand out
    bool echoConsoleToStdout = true;
    bool strictDpmi = false;        // DPMI 0.9 rules for segment limits
};

// Reads QUORVAN_VBE, QUORVAN_BIOS_MODE, QUORVAN_VRAM_MB, QUORVAN_HEAP_LIMIT and
// QUORVAN_DPMI.
// An invalid value gets one line on `errors` naming the variable and what it
// accepts, and the default is kept.
MachineConfig configFromEnvironment(std::FILE* errors);

// BIOS modes the machine can power on in (the text modes and mode 13h).
bool isSupportedBiosMode(uint8_t mode);

}  // namespace quorvan::emulated
