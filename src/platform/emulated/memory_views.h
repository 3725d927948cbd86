// The emulated PC's memory as DOS programs point into it, beyond the flat
// window (physical_memory.h):
//
//   zero-based   host address L is linear address L, as in a flat 32-bit
//                program whose segments start at 0: (char *)0xA0000, and
//                the linear address DPMI 0800h gives, are plain pointers.
//                From 10000h on (the host keeps the first 64 KB unmapped,
//                so the interrupt table and BIOS data area have no such
//                view).
//   display      real-mode far pointers written as numbers:
//   segments     (char far *)0xA0000000 is A000h:0000h, so host addresses
//                S0000h-SFFFFh of S = A000h, B000h, B800h show linear
//                S * 16 onward.
//
// Conventional and video memory live in one memory file mapped into the
// window and into these views, so every view holds the same bytes. Only
// the newest machine has the views, and only where the process leaves
// their host addresses free (not the display segments under
// AddressSanitizer, whose shadow lies there); the web build, which has no
// memory files, has the window alone. A forked child gets a private copy,
// as it would of ordinary memory.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/emulated/host_reservation.h"

namespace quorvan::emulated {

class MemoryViews {
public:
    // Conventional memory (`conventionalSize` bytes at linear 0) and video
    // memory (`videoSize` bytes at linear `videoLinear`) in `window`.
    MemoryViews(HostReservation& window, size_t conventionalSize, uint32_t videoLinear, size_t videoSize);
    ~MemoryViews();
    MemoryViews(const MemoryViews&) = delete;
    MemoryViews& operator=(const MemoryViews&) = delete;

    uint8_t* conventional() const { return conventional_; }
    uint8_t* video() const { return video_; }

    // The host addresses where conventional memory from linear `linear` to
    // `linear + size` shows (the flat window and every view of this instance
    // that is mapped now), as up to `max` spans. Returns how many.
    struct HostSpan {
        uint8_t* host;
        uint32_t linear, size;
    };
    size_t hostSpans(uint32_t linear, uint32_t size, HostSpan* out, size_t max) const;

private:
    struct View {
        uintptr_t host;  // address in the process
        size_t fileOffset, size;
        bool mapped;
    };
    static constexpr size_t kViews = 5;  // zero-based conventional and video, three display segments

    void mapViews();
    void dropViews();
    void privatise();  // in a forked child
    static void afterForkInChild();

    uint8_t* conventional_ = nullptr;
    uint8_t* video_ = nullptr;
    size_t conventionalSize_, videoSize_;
    uint32_t videoLinear_;
    int file_ = -1;
    View views_[kViews] = {};
    MemoryViews* next_ = nullptr;  // every live instance, for fork
};

}  // namespace quorvan::emulated
