/*
 * Maps the whole block without access rights, opens page ranges of it on request and unmaps it at
 * the end. The web build allocates everything zeroed at once, so there commit() only computes an
 * address.
 */
#include "platform/emulated/host_reservation.h"

#include <cstdio>
#include <cstdlib>
#include <new>

#if !defined(__EMSCRIPTEN__)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace quorvan::emulated {

namespace {

size_t pageSize() {
#if defined(__EMSCRIPTEN__)
    return 4096;
#else
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return page;
#endif
}

// With 4096-byte pages, 5000 becomes 8192, while 0 and exact multiples stay as they are.
size_t roundUp(size_t value, size_t page) { return (value + page - 1) / page * page; }

}  // namespace

HostReservation::HostReservation(size_t size) : size_(roundUp(size, pageSize())) {
#if defined(__EMSCRIPTEN__)
    // Built without exceptions: out of memory ends the page's program.
    base_ = static_cast<uint8_t*>(std::calloc(size_, 1));
    if (!base_) {
        std::fputs("Out of memory for the emulated PC's memory\n", stderr);
        std::abort();
    }
#else
    // PROT_NONE with MAP_NORESERVE takes address space without setting swap aside for it.
    void* block = mmap(nullptr, size_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (block == MAP_FAILED) throw std::bad_alloc();
    base_ = static_cast<uint8_t*>(block);
#endif
}

HostReservation::~HostReservation() {
#if defined(__EMSCRIPTEN__)
    std::free(base_);
#else
    munmap(base_, size_);
#endif
}

// The caller keeps the range inside the block. Only access rights change, so pages committed a
// second time keep their contents.
uint8_t* HostReservation::commit(size_t offset, size_t size) {
    uint8_t* start = base_ + offset;
#if defined(__EMSCRIPTEN__)
    (void)size;  // calloc'd whole
#else
    // Fresh anonymous pages read as zero.
    if (size && mprotect(start, roundUp(size, pageSize()), PROT_READ | PROT_WRITE) != 0) throw std::bad_alloc();
#endif
    return start;
}

}  // namespace quorvan::emulated
