#include "palette/recolor.h"

#include <cstring>

namespace quorvan::palette {

void recolor(uint8_t* bytes, size_t count, const uint8_t (&table)[256]) {
    size_t i = 0;
    // Eight bytes per load and store; the lookups are independent, so they
    // overlap in the pipeline.
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        uint64_t out = 0;
        for (int k = 0; k < 8; ++k) out |= uint64_t{table[(word >> (8 * k)) & 0xFF]} << (8 * k);
        std::memcpy(bytes + i, &out, 8);
    }
    for (; i < count; ++i) bytes[i] = table[bytes[i]];
}

}  // namespace quorvan::palette
