// A VGA oracle case: a short list of steps a DOS program takes (int 10h
// calls, port writes, memory writes), read from a case file written once
// and played both on DOSBox (as a .COM program) and on the emulated PC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quorvan::oracle {

enum class StepKind {
    Int10,     // int 10h with ax/bx/cx/dx
    Out,       // out port, byte (one step per byte)
    In,        // in al, port (for its side effect, e.g. the attribute flip-flop)
    Modify,    // an indexed register (index at port, data at port + 1) ANDed, then ORed; set: written
    Poke,      // bytes stored into conventional memory as plain memory
    Fill,      // count bytes from value, value += increment after each
    VgaWrite,  // bytes written into the A000h window through the VGA logic
    VgaRead,   // one byte read from the A000h window (loads the latches)
    VgaCopy,   // count bytes read and written back elsewhere in one segment (rep movsb)
    Wait,      // waits for the start of a vertical retrace
};

struct Step {
    StepKind kind{};
    uint16_t ax = 0, bx = 0, cx = 0, dx = 0;  // Int10
    uint16_t port = 0;                         // Out, In
    uint16_t segment = 0, offset = 0;          // Poke, Fill, VgaWrite, VgaRead
    std::vector<uint8_t> bytes;                // Out (one), Poke, VgaWrite
    uint32_t count = 0;                        // Fill, VgaCopy
    uint16_t target = 0;                       // VgaCopy: the offset written
    uint8_t value = 0, increment = 0;          // Fill
    bool throughVga = false;                   // Fill as vgafill: each byte through the VGA logic
    uint8_t index = 0, keep = 0, set = 0;       // Modify: (old & keep) | set
    int line = 0;                              // in the case file
};

struct Case {
    std::string name;           // the file's name without .case
    std::string machine;        // DOSBox's machine: svga_s3 or vgaonly
    std::string disabled;       // why the case is disabled, or empty
    std::string differs;        // why DOSBox is wrong here (checked against a golden), or empty
    bool blinkingCursor = false;  // a text cursor shows: either blink phase may be on the screenshot
    std::vector<Step> steps;
};

// Reads a case file; false with the cause (and its line) in `error`.
bool readCase(const std::string& path, Case& out, std::string& error);

}  // namespace quorvan::oracle
