// Files of the run-time: host files, opened for reading.
#pragma once

#include <cstdint>
#include <cstdio>
#include <span>
#include <vector>

namespace quorvan::emulated {

class HostFiles {
public:
    HostFiles() = default;
    HostFiles(const HostFiles&) = delete;
    HostFiles& operator=(const HostFiles&) = delete;
    ~HostFiles();

    int open(const char* name);
    bool seek(int handle, uint32_t position);
    uint32_t read(int handle, std::span<uint8_t> bytes);
    void close(int handle);
    int openCount() const;

private:
    std::FILE* find(int handle) const;
    std::vector<std::FILE*> files_;  // handle = index; closed slots are null
};

}  // namespace quorvan::emulated
