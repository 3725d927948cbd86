// Reading a fuzz input as a stream of choices. Past its end every value is 0,
// so that every input, however short, makes a complete call sequence.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvan::fuzz {

class InputReader {
public:
    InputReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    uint8_t byte() { return at_ < size_ ? data_[at_++] : 0; }
    uint16_t word() {
        uint16_t low = byte();
        return static_cast<uint16_t>(low | (uint16_t{byte()} << 8));
    }
    int16_t int16() { return static_cast<int16_t>(word()); }
    uint32_t dword() {
        uint32_t low = word();
        return low | (uint32_t{word()} << 16);
    }
    bool chance(unsigned outOf) { return outOf != 0 && byte() % outOf == 0; }
    size_t remaining() const { return size_ - at_; }
    const uint8_t* rest() const { return data_ + at_; }
    void skip(size_t n) { at_ += n < remaining() ? n : remaining(); }

    // A coordinate: mostly on or near a screen of up to 1280 x 1024, now and
    // then any 16-bit value.
    int16_t coordinate() {
        const uint8_t kind = byte();
        if (kind >= 232) return int16();
        if (kind >= 200) return edge();
        return static_cast<int16_t>(word() % 1400 - 64);
    }
    // A value where something ends: a screen edge, the 16-bit limits.
    int16_t edge() {
        static constexpr int16_t edges[] = {0,    -1,   1,    199,  200,  319,  320,   399,    400,  479,  480,
                                            599,  600,  639,  640,  767,  768,  799,   800,    1023, 1024, 1279,
                                            1280, 2047, 2048, 4095, -2,   32767, -32768, 32766, -32767, 16384};
        return edges[byte() % (sizeof edges / sizeof edges[0])];
    }
    // A block side: mostly small, sometimes wide, now and then any value.
    int16_t side() {
        const uint8_t kind = byte();
        if (kind >= 250) return int16();
        if (kind >= 225) return static_cast<int16_t>(word() % 1400);
        if (kind < 6) return static_cast<int16_t>(-int{kind});
        return static_cast<int16_t>(kind % 48);
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace quorvan::fuzz
