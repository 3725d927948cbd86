// Recolouring in place through a 256-byte table.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvan::palette {

// bytes[i] := table[bytes[i]] for i = 0 to count - 1.
void recolor(uint8_t* bytes, size_t count, const uint8_t (&table)[256]);

}  // namespace quorvan::palette
