/*
 * Moves palette bytes to and from the VGA DAC through the platform's ports.
 */
#include "palette/dac_access.h"

#include "frame/library_state.h"
#include "platform/platform.h"

namespace quorvan::palette {

namespace {
constexpr uint16_t kDacReadIndex = 0x3C7;
constexpr uint16_t kDacWriteIndex = 0x3C8;
constexpr uint16_t kDacData = 0x3C9;
}  // namespace

void writeDac(uint8_t start, std::span<const uint8_t> rgb) {
    Platform& pc = platform();
    // The index has to go first: it selects the entry and restarts the red, green, blue sequence
    // of the data port.
    pc.outPort(kDacWriteIndex, start);
    pc.outPortString(kDacData, rgb);
}

void readDac(uint8_t start, std::span<uint8_t> rgb) {
    Platform& pc = platform();
    pc.outPort(kDacReadIndex, start);
    pc.inPortString(kDacData, rgb);
}

}  // namespace quorvan::palette
