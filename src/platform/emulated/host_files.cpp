#include "platform/emulated/host_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvan::emulated {

HostFiles::~HostFiles() {
    for (std::FILE* f : files_) {
        if (f) std::fclose(f);
    }
}

int HostFiles::open(const char* name) {
    if (!name || !*name) return -1;
    // Only regular files open, as under DOS: a directory (which the C
    // library would open and read as nothing), a device or a pipe is no
    // file. Opened without waiting, so that a pipe with no writer does not
    // block before it is looked at.
    const int fd = ::open(name, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return -1;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return -1;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::FILE* f = ::fdopen(fd, "rb");
    if (!f) {
        ::close(fd);
        return -1;
    }
    files_.push_back(f);
    return static_cast<int>(files_.size() - 1);
}

std::FILE* HostFiles::find(int handle) const {
    if (handle < 0 || static_cast<size_t>(handle) >= files_.size()) return nullptr;
    return files_[static_cast<size_t>(handle)];
}

bool HostFiles::seek(int handle, uint32_t position) {
    std::FILE* f = find(handle);
    return f && std::fseek(f, static_cast<long>(position), SEEK_SET) == 0;
}

uint32_t HostFiles::read(int handle, std::span<uint8_t> bytes) {
    std::FILE* f = find(handle);
    if (!f || bytes.empty()) return 0;
    return static_cast<uint32_t>(std::fread(bytes.data(), 1, bytes.size(), f));
}

void HostFiles::close(int handle) {
    if (std::FILE* f = find(handle)) {
        std::fclose(f);
        files_[static_cast<size_t>(handle)] = nullptr;
    }
}

int HostFiles::openCount() const {
    int count = 0;
    for (std::FILE* f : files_) count += f != nullptr;
    return count;
}

}  // namespace quorvan::emulated
