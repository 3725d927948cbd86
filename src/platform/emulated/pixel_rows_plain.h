// The portable scan-out rows: one table lookup a pixel. The kernel table's
// portable form, and the tails of the vector forms.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvan::emulated {

inline void xrgbPlain(const uint8_t* indices, size_t count, const uint32_t* table, uint32_t* out) {
    for (size_t i = 0; i < count; ++i) out[i] = table[indices[i]];
}

inline void rgb24Plain(const uint8_t* indices, size_t count, const uint32_t* packed, uint8_t* out) {
    for (size_t i = 0; i < count; ++i) {
        const uint32_t c = packed[indices[i]];
        out[i * 3 + 0] = static_cast<uint8_t>(c);
        out[i * 3 + 1] = static_cast<uint8_t>(c >> 8);
        out[i * 3 + 2] = static_cast<uint8_t>(c >> 16);
    }
}

}  // namespace quorvan::emulated
