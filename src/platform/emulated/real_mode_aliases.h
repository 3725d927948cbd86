// Conventional memory that real-mode far pointers written as numbers reach:
// (char far *)0xA0000000 is segment A000h offset 0, so the host addresses
// S0000h-SFFFFh of the display segments S = A000h, B000h and B800h show
// linear S * 16 onward, the same bytes as the flat window's.
//
// The first megabyte lives in a memory file mapped twice: into the window
// and at those host addresses. Only the newest machine holds the aliases;
// where the host addresses are taken (under AddressSanitizer, whose shadow
// lies there; in the web build, which has no memory files) there are none
// and the window alone holds conventional memory. A forked child gets a
// private copy, as it would of ordinary memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/emulated/host_reservation.h"

namespace quorvan::emulated {

class ConventionalMemory {
public:
    // Maps `size` bytes at the start of `window`.
    ConventionalMemory(HostReservation& window, size_t size);
    ~ConventionalMemory();
    ConventionalMemory(const ConventionalMemory&) = delete;
    ConventionalMemory& operator=(const ConventionalMemory&) = delete;

    uint8_t* data() const { return data_; }

    // The display segments that have an alias, and whether `segment` does
    // now (it belongs to the newest machine).
    static constexpr uint16_t kAliasedSegments[] = {0xA000, 0xB000, 0xB800};
    bool aliased(uint16_t segment) const;

private:
    void mapAliases();
    void dropAliases();
    void privatise();  // in a forked child
    static void afterForkInChild();

    uint8_t* data_ = nullptr;
    size_t size_ = 0;
    int file_ = -1;
    uint8_t aliasMask_ = 0;  // bit i: kAliasedSegments[i] is mapped
    ConventionalMemory* next_ = nullptr;  // every live instance, for fork
};

}  // namespace quorvan::emulated
