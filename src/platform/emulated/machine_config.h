// What the emulated PC is made of, and how it is read from the environment.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>
#include <cstdio>

namespace quorvan::emulated {

// A key of the key script: pressed or released after the program's `tick`-th
// timer tick (hardware_interrupts.h).
struct ScriptedKey {
    uint64_t tick = 0;
    uint16_t scanCode = 0;  // set 1, E0-prefixed keys with 100h added
    bool pressed = true;
};

struct MachineConfig {
    uint16_t vbeVersion = 0x0200;   // 0 = no VBE firmware, 0x0102, 0x0200, 0x0300
    uint8_t biosMode = 3;           // BIOS video mode at power-on
    uint32_t videoMemoryMb = 8;     // 1 to 256
    bool heapLimited = false;
    uint32_t heapLimit = 0;         // bytes the run-time heap may hand out
    bool echoConsoleToStdout = true;
    bool strictDpmi = false;        // DPMI 0.9 rules for segment limits
    std::vector<ScriptedKey> keyScript;  // QUORVAN_KEYS
};

// QUORVAN_KEYS: entries TICK:CODE+ (pressed) or TICK:CODE- (released),
// separated by spaces or commas, ticks in decimal from 1 (0 plays with 1)
// and not decreasing, codes
// in hexadecimal (1 to 17F): "10:4D+ 40:4D- 41:01+" holds Right from the
// program's tenth tick to its fortieth, then presses Esc. Nothing on failure.
std::optional<std::vector<ScriptedKey>> parseKeyScript(const char* text);

// Reads QUORVAN_VBE, QUORVAN_BIOS_MODE, QUORVAN_VRAM_MB, QUORVAN_HEAP_LIMIT,
// QUORVAN_DPMI and QUORVAN_KEYS.
// An invalid value gets one line on `errors` naming the variable and what it
// accepts, and the default is kept.
MachineConfig configFromEnvironment(std::FILE* errors);

// BIOS modes the machine can power on in (the text modes and mode 13h).
bool isSupportedBiosMode(uint8_t mode);

}  // namespace quorvan::emulated
