// Length-prefixed strings as the text routines take them: every routine
// works on its own copy, cut to the longest string it accepts.
#pragma once

#include <cstdint>
#include <cstring>

namespace quorvan::text {

// A copy of a length-prefixed string cut to `Max` characters, with a
// terminating zero behind the characters for host calls that want one.
template <uint32_t Max>
struct StringCopy {
    explicit StringCopy(const uint8_t* source) {
        length = source[0] < Max ? source[0] : Max;
        std::memcpy(chars, source + 1, length);
        chars[length] = 0;
    }

    uint32_t length;
    uint8_t chars[Max + 1];
};

// Text drawing and measuring take the whole string (a length byte allows 255);
// file and font names are cut to 53 characters.
inline constexpr uint32_t kMaxTextLength = 255;
inline constexpr uint32_t kMaxNameLength = 53;

}  // namespace quorvan::text
