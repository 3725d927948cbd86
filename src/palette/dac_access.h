// The two VGA DAC sequences: one index write, then the data port streamed
// while the DAC steps its own index.
#pragma once

#include <cstdint>
#include <span>

namespace quorvan::palette {

// Index `start` to port 3C8h, then the bytes (red, green, blue per entry) to
// port 3C9h in one string write.
void writeDac(uint8_t start, std::span<const uint8_t> rgb);

// Index `start` to port 3C7h, then the bytes read from port 3C9h in one
// string read.
void readDac(uint8_t start, std::span<uint8_t> rgb);

}  // namespace quorvan::palette
