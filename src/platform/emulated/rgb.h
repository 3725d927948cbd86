// A colour as the monitor shows it.
#pragma once

#include <cstdint>

namespace quorvan::emulated {

struct Rgb {
    uint8_t red, green, blue;  // 0 to 255
    bool operator==(const Rgb&) const = default;
};

}  // namespace quorvan::emulated
