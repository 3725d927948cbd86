// A block of bytes that ends where a page that cannot be read begins, so
// that any read past its end faults, with or without the sanitizers.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace quorvan::testing {

// A copy of `bytes` whose last byte is the last of a page; the next page is
// mapped without any access.
class GuardedBlock {
public:
    explicit GuardedBlock(const std::vector<uint8_t>& bytes) {
        const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        const size_t pages = (bytes.size() + page - 1) / page;
        mappedBytes_ = (pages + 1) * page;
        void* map = mmap(nullptr, mappedBytes_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED) throw std::runtime_error("mmap failed");
        mapping_ = static_cast<uint8_t*>(map);
        mprotect(mapping_ + pages * page, page, PROT_NONE);
        data_ = mapping_ + pages * page - bytes.size();
        std::copy(bytes.begin(), bytes.end(), data_);
    }
    ~GuardedBlock() { munmap(mapping_, mappedBytes_); }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    const uint8_t* data() const { return data_; }

private:
    uint8_t* mapping_ = nullptr;
    size_t mappedBytes_ = 0;
    uint8_t* data_ = nullptr;
};

}  // namespace quorvan::testing
