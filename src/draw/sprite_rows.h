// One row of a sprite over the screen: every non-zero source byte replaces
// the destination byte, every zero leaves it. A straightforward loop and
// vector forms of the same select; the fastest one the CPU supports is picked
// once, at the first call.
#pragma once

#include <cstdint>
#include <span>

namespace quorvan::draw {

using SpriteRowFunction = void (*)(uint8_t* destination, const uint8_t* source, uint32_t count);

struct SpriteRowKernel {
    const char* name;
    SpriteRowFunction draw;
    bool supported;  // the running CPU can execute it
};

// Every form built in, the portable loop first.
std::span<const SpriteRowKernel> spriteRowKernels();

// The fastest supported form.
SpriteRowFunction spriteRowFunction();

}  // namespace quorvan::draw
