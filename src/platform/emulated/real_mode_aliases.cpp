/*
 * Backs the start of a window with a memory file, so that the same pages can be mapped again at
 * fixed host addresses. Construction maps the file, links the instance into g_instances and takes
 * the aliases over from their present owner; destruction drops them and unlinks it. After a fork
 * the child walks that list and moves each instance onto a file of its own. Without a memory file
 * the window's own commit supplies the bytes and there are no aliases.
 */
#include "platform/emulated/real_mode_aliases.h"

#include <iterator>
#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#define QUORVAN_MEMORY_FILES 1
#endif

namespace quorvan::emulated {

namespace {

ConventionalMemory* g_instances = nullptr;
ConventionalMemory* g_aliasOwner = nullptr;
constexpr size_t kSegmentBytes = 0x10000;

#if QUORVAN_MEMORY_FILES
void* aliasAddress(uint16_t segment) { return reinterpret_cast<void*>(static_cast<uintptr_t>(segment) << 16); }

// A memory file of `size` zero bytes, or -1.
int memoryFile(size_t size) {
    int file = memfd_create("quorvan-conventional", MFD_CLOEXEC);
    if (file >= 0 && ftruncate(file, static_cast<off_t>(size)) != 0) {
        close(file);
        file = -1;
    }
    return file;
}
#endif

}  // namespace

ConventionalMemory::ConventionalMemory(HostReservation& window, size_t size) : size_(size) {
#if QUORVAN_MEMORY_FILES
    // A static initialiser runs once per process, so the fork handler is registered once however
    // many instances are made; it finds them through g_instances.
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, &ConventionalMemory::afterForkInChild);
        return true;
    }();
    (void)registered;
    file_ = memoryFile(size);
    if (file_ >= 0) {
        void* at = mmap(window.base(), size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, file_, 0);
        if (at == MAP_FAILED) throw std::bad_alloc();
        data_ = static_cast<uint8_t*>(at);
        next_ = g_instances;
        g_instances = this;
        // The old owner must unmap first: mapAliases never replaces a mapping, so addresses still
        // held would get no alias here.
        if (g_aliasOwner) g_aliasOwner->dropAliases();
        mapAliases();
        return;
    }
#endif
    data_ = window.commit(0, size);
}

ConventionalMemory::~ConventionalMemory() {
    dropAliases();
    // p points at the link itself, so the head of the list is removed like any other entry.
    for (ConventionalMemory** p = &g_instances; *p; p = &(*p)->next_) {
        if (*p == this) {
            *p = next_;
            break;
        }
    }
#if QUORVAN_MEMORY_FILES
    if (file_ >= 0) close(file_);
#endif
}

bool ConventionalMemory::aliased(uint16_t segment) const {
    for (size_t i = 0; i < std::size(kAliasedSegments); ++i) {
        if (kAliasedSegments[i] == segment) return (aliasMask_ >> i) & 1;
    }
    return false;
}

void ConventionalMemory::mapAliases() {
#if QUORVAN_MEMORY_FILES
    for (size_t i = 0; i < std::size(kAliasedSegments); ++i) {
        // The file offset is the segment times 16: B800h maps from B8000h. The B000h alias spans
        // B0000h-BFFFFh, so its upper half shows the same bytes as the start of the B800h one.
        const uint16_t segment = kAliasedSegments[i];
        // Never over anything else of the process: a taken address gets no alias.
        void* at = mmap(aliasAddress(segment), kSegmentBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED_NOREPLACE,
                        file_, static_cast<off_t>(uint32_t{segment} << 4));
        if (at == MAP_FAILED) continue;
        if (at != aliasAddress(segment)) {  // a kernel without MAP_FIXED_NOREPLACE took it as a hint
            munmap(at, kSegmentBytes);
            continue;
        }
        aliasMask_ = static_cast<uint8_t>(aliasMask_ | (1u << i));
    }
    if (aliasMask_) g_aliasOwner = this;
#endif
}

void ConventionalMemory::dropAliases() {
#if QUORVAN_MEMORY_FILES
    for (size_t i = 0; i < std::size(kAliasedSegments); ++i) {
        if ((aliasMask_ >> i) & 1) munmap(aliasAddress(kAliasedSegments[i]), kSegmentBytes);
    }
#endif
    aliasMask_ = 0;
    if (g_aliasOwner == this) g_aliasOwner = nullptr;
}

// The child's copy of the file's pages replaces the shared ones in place, at
// the same addresses.
void ConventionalMemory::privatise() {
#if QUORVAN_MEMORY_FILES
    const int copy = memoryFile(size_);
    // A short write counts as failure too. The child then exits at once, since going on would
    // leave it writing to the parent's memory.
    if (copy < 0 || write(copy, data_, size_) != static_cast<ssize_t>(size_)) _exit(127);
    mmap(data_, size_, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, copy, 0);
    // Aliases still point at the parent's file until remapped; they must move to the same copy as
    // data_, or the two views would part.
    for (size_t i = 0; i < std::size(kAliasedSegments); ++i) {
        if ((aliasMask_ >> i) & 1) {
            mmap(aliasAddress(kAliasedSegments[i]), kSegmentBytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED, copy,
                 static_cast<off_t>(uint32_t{kAliasedSegments[i]} << 4));
        }
    }
    close(file_);
    file_ = copy;
#endif
}

void ConventionalMemory::afterForkInChild() {
    for (ConventionalMemory* m = g_instances; m; m = m->next_) m->privatise();
}

}  // namespace quorvan::emulated
