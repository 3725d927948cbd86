// One row of text blended into video memory: a row of glyph values (one byte
// per pixel, 0 transparent, 1..3 the glyph values) becomes colours through a
// small palette, and every transparent pixel keeps the byte it had. The test
// is made on the value, never on the colour, since a text colour may be 0.
// A plain loop and vector forms of the same select; the fastest one the CPU
// supports is picked once, at the first call.
#pragma once

#include <cstdint>
#include <span>

namespace quorvan::text {

// palette[v] is the colour of value v, for v = 1..3; 16 bytes, the rest 0.
using RowBlendFunction = void (*)(uint8_t* destination, const uint8_t* values, uint32_t count,
                                  const uint8_t* palette);

struct RowBlendKernel {
    const char* name;
    RowBlendFunction blend;
    bool supported;  // the running CPU can execute it
};

// Every form built in, the portable loop first.
std::span<const RowBlendKernel> rowBlendKernels();

// The fastest supported form.
RowBlendFunction rowBlendFunction();

}  // namespace quorvan::text
