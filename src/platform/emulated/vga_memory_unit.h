// The VGA's sequencer, graphics controller, miscellaneous output register
// and planes: the devices between the CPU and display memory.
#pragma once

#include <span>

#include "platform/emulated/vga_graphics.h"
#include "platform/emulated/vga_memory.h"
#include "platform/emulated/vga_misc_output.h"
#include "platform/emulated/vga_sequencer.h"

namespace quorvan::emulated {

struct VgaMemoryUnit {
    VgaMemoryUnit(std::span<uint8_t> video, uint8_t* conventional)
        : memory(video, conventional, sequencer, graphics) {}
    VgaMemoryUnit(const VgaMemoryUnit&) = delete;
    VgaMemoryUnit& operator=(const VgaMemoryUnit&) = delete;

    VgaSequencer sequencer;
    VgaGraphicsController graphics;
    VgaMiscOutput misc;
    VgaMemory memory;
};

}  // namespace quorvan::emulated
