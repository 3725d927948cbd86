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
        return static_cast<int16_t>(word() % 1400 - 64);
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
