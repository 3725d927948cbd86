// A file that appears under its name only when it is complete: it is
// written under a temporary name beside the target and renamed at the end,
// so a reader never sees half of it and a failure leaves nothing behind.
#pragma once

#include <cstdio>
#include <string>

namespace quorvan::present {

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { abandon(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file for `path`; false with `error` set.
    bool open(const std::string& path, std::string& error);
    std::FILE* stream() const { return file_; }
    bool isOpen() const { return file_ != nullptr; }

    // Closes the file and gives it its name; on failure the temporary file is
    // removed and `error` names the cause.
    bool commit(std::string& error);
    // Closes and removes the temporary file.
    void abandon();
    // Lets go of the file without closing or removing it (in a forked child,
    // whose parent still writes it).
    void forget() {
        file_ = nullptr;
        path_.clear();
    }

    // The temporary name used for `path`.
    static std::string temporaryName(const std::string& path) { return path + ".partial"; }

private:
    std::string path_;
    std::FILE* file_ = nullptr;
};

// Whether a file can be created at `path`, found by creating its temporary
// file and removing it again; false with `error` set.
bool checkWritable(const std::string& path, std::string& error);

}  // namespace quorvan::present
