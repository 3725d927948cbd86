/*
 * Places conventional and video memory in the flat window and, where a memory file can be made,
 * maps the same file again at extra host addresses. Construction fills the view table, maps the
 * window, takes the views from their current owner and then maps its own; destruction removes them
 * and unlinks the instance. Two globals tie instances together: a list that the fork handler
 * walks, and the owner of the views, whose display addresses are the same for every instance.
 */
#include "platform/emulated/memory_views.h"

#include <new>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sys/mman.h>
#include <unistd.h>
#define QUORVAN_MEMORY_FILES 1
#endif

namespace quorvan::emulated {

namespace {

MemoryViews* g_instances = nullptr;
MemoryViews* g_viewOwner = nullptr;

constexpr uintptr_t kFirstMappable = 0x10000;  // below it the host maps nothing
constexpr size_t kSegmentBytes = 0x10000;
constexpr uint16_t kDisplaySegments[] = {0xA000, 0xB000, 0xB800};

#if QUORVAN_MEMORY_FILES
// A memory file of `size` zero bytes (sparse), or -1.
int memoryFile(size_t size) {
    int file = memfd_create("quorvan-memory", MFD_CLOEXEC);
    if (file >= 0 && ftruncate(file, static_cast<off_t>(size)) != 0) {
        close(file);
        file = -1;
    }
    return file;
}

uint8_t* mapShared(void* at, size_t size, int file, size_t offset, int placement) {
    void* p = mmap(at, size, PROT_READ | PROT_WRITE, MAP_SHARED | placement, file, static_cast<off_t>(offset));
    return p == MAP_FAILED ? nullptr : static_cast<uint8_t*>(p);
}
#endif

}  // namespace

MemoryViews::MemoryViews(HostReservation& window, size_t conventionalSize, uint32_t videoLinear, size_t videoSize)
    : conventionalSize_(conventionalSize), videoSize_(videoSize), videoLinear_(videoLinear) {
    views_[0] = {kFirstMappable, kFirstMappable, conventionalSize - kFirstMappable, false};
    views_[1] = {videoLinear, videoLinear, videoSize, false};
    for (size_t i = 0; i < 3; ++i) {
        // Segment A000h gives host address A0000000h and file offset A0000h.
        views_[2 + i] = {uintptr_t{kDisplaySegments[i]} << 16, size_t{kDisplaySegments[i]} << 4, kSegmentBytes, false};
    }
#if QUORVAN_MEMORY_FILES
    // The static local registers the handler once per process; pthread_atfork has no way to undo
    // it, and a second registration would privatise each instance twice.
    static const bool registered = [] {
        pthread_atfork(nullptr, nullptr, &MemoryViews::afterForkInChild);
        return true;
    }();
    (void)registered;
    // The file runs from linear 0 to the end of video memory, so a file offset equals a linear
    // address; untouched gaps take no storage.
    file_ = memoryFile(size_t{videoLinear} + videoSize);
    if (file_ >= 0) {
        conventional_ = mapShared(window.base(), conventionalSize, file_, 0, MAP_FIXED);
        video_ = mapShared(window.base() + videoLinear, videoSize, file_, videoLinear, MAP_FIXED);
        if (!conventional_ || !video_) throw std::bad_alloc();
        next_ = g_instances;
        g_instances = this;
        // The old views must go first: mapViews refuses addresses still in use.
        if (g_viewOwner) g_viewOwner->dropViews();
        mapViews();
        return;
    }
#endif
    // Without a memory file, file_ stays -1 and the instance joins no list and has no views.
    conventional_ = window.commit(0, conventionalSize);
    video_ = window.commit(videoLinear, videoSize);
}

MemoryViews::~MemoryViews() {
    dropViews();
    for (MemoryViews** p = &g_instances; *p; p = &(*p)->next_) {
        if (*p == this) {
            *p = next_;
            break;
        }
    }
#if QUORVAN_MEMORY_FILES
    if (file_ >= 0) close(file_);
#endif
}

size_t MemoryViews::hostSpans(uint32_t linear, uint32_t size, HostSpan* out, size_t max) const {
    size_t n = 0;
    if (max == 0 || linear + size > conventionalSize_) return 0;
    out[n++] = {conventional_ + linear, linear, size};
    for (const View& v : views_) {
        if (!v.mapped || n == max) continue;
        // Clips the request to the view: linear 0 with size 20000h gives the zero-based view the
        // part from 10000h, at host address 10000h.
        const size_t from = linear > v.fileOffset ? linear : v.fileOffset;
        const size_t to = linear + size < v.fileOffset + v.size ? linear + size : v.fileOffset + v.size;
        if (from >= to || v.fileOffset >= conventionalSize_) continue;
        out[n++] = {reinterpret_cast<uint8_t*>(v.host + (from - v.fileOffset)), static_cast<uint32_t>(from),
                    static_cast<uint32_t>(to - from)};
    }
    return n;
}

void MemoryViews::mapViews() {
#if QUORVAN_MEMORY_FILES
    for (View& v : views_) {
        if (v.size == 0) continue;
        // Never over anything else of the process: a taken address gets no view.
        void* at = reinterpret_cast<void*>(v.host);
        uint8_t* p = mapShared(at, v.size, file_, v.fileOffset, MAP_FIXED_NOREPLACE);
        if (p && p != at) munmap(p, v.size);  // a kernel that took the address as a hint
        // False both when mmap failed and when it landed elsewhere.
        v.mapped = p == at;
        if (v.mapped) g_viewOwner = this;
    }
#endif
}

void MemoryViews::dropViews() {
#if QUORVAN_MEMORY_FILES
    for (View& v : views_) {
        if (v.mapped) munmap(reinterpret_cast<void*>(v.host), v.size);
        v.mapped = false;
    }
#endif
    // An older instance being destroyed must not clear the newer owner.
    if (g_viewOwner == this) g_viewOwner = nullptr;
}

// The child's copy of the file replaces the shared pages in place, at the
// same addresses.
void MemoryViews::privatise() {
#if QUORVAN_MEMORY_FILES
    const int copy = memoryFile(size_t{videoLinear_} + videoSize_);
    // Both areas are copied before any remapping, because MAP_FIXED discards the mappings being
    // read. A short write counts as failure, and the child ends rather than go on writing into its
    // parent's memory.
    if (copy < 0 || pwrite(copy, conventional_, conventionalSize_, 0) != static_cast<ssize_t>(conventionalSize_) ||
        pwrite(copy, video_, videoSize_, videoLinear_) != static_cast<ssize_t>(videoSize_)) {
        _exit(127);
    }
    mapShared(conventional_, conventionalSize_, copy, 0, MAP_FIXED);
    mapShared(video_, videoSize_, copy, videoLinear_, MAP_FIXED);
    for (const View& v : views_) {
        if (v.mapped) mapShared(reinterpret_cast<void*>(v.host), v.size, copy, v.fileOffset, MAP_FIXED);
    }
    // Closes the child's descriptor alone; the parent keeps its own and its mappings.
    close(file_);
    file_ = copy;
#endif
}

void MemoryViews::afterForkInChild() {
    for (MemoryViews* m = g_instances; m; m = m->next_) m->privatise();
}

}  // namespace quorvan::emulated
