// One block of host address space reserved whole and made accessible in
// parts: the parts are ordinary zeroed memory, everything else in the block
// faults when touched (a stray write through a near pointer stops there
// instead of landing in host memory). Where the host cannot reserve without
// committing (the web build), the whole block is ordinary memory.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quorvan::emulated {

class HostReservation {
public:
    // Reserves `size` bytes (rounded up to whole pages); none accessible yet.
    explicit HostReservation(size_t size);
    ~HostReservation();
    HostReservation(const HostReservation&) = delete;
    HostReservation& operator=(const HostReservation&) = delete;

    // Makes [offset, offset + size) readable and writable (page aligned
    // offset), zeroed. Returns its first byte.
    uint8_t* commit(size_t offset, size_t size);

    uint8_t* base() const { return base_; }
    size_t size() const { return size_; }

private:
    uint8_t* base_ = nullptr;
    size_t size_ = 0;
};

}  // namespace quorvan::emulated
