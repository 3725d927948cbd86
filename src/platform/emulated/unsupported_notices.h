// One line on standard error, once per machine, for each interrupt vector,
// DPMI function and port that a program uses and the emulated PC lacks, so
// that a program ported from DOS shows what it is missing without a flood.
#pragma once

#include <bitset>
#include <cstdint>
#include <cstdio>
#include <set>

namespace quorvan::emulated {

class UnsupportedNotices {
public:
    void vector(uint8_t vector);
    void dpmiFunction(uint16_t function);
    void port(uint16_t port);

    // Where the lines go (standard error unless a test says otherwise).
    void setStream(std::FILE* stream) { stream_ = stream; }

private:
    std::FILE* stream_ = stderr;
    std::bitset<256> vectors_;
    std::set<uint16_t> dpmiFunctions_;
    std::bitset<65536> ports_;
};

}  // namespace quorvan::emulated
