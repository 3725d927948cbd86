// A file that appears under its name only when it is complete: it is
// written to a temporary file of its own beside the target and renamed over
// the target at the end, so a reader never sees half of it and a failure
// leaves the old file as it was.
//
// - The temporary file has a name no one else uses (a random part, created
//   exclusively, no link followed), so a file or link of that name, or a
//   second writer of the same target, is never touched.
// - A target that exists and is not a regular file (a folder, a link, a
//   named pipe, a device) is refused, since renaming over it would replace
//   it; so is one a plain open for writing would refuse (no permission).
// - The new file has the permissions the old one had, or those the umask
//   gives a new file.
// - A failed write names its cause ("No space left on device").
// - The bytes are buffered here rather than in the C library, so that a
//   forked child's exit, which flushes the C library's streams, never
//   writes the parent's bytes into the file a second time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quorvan::present {

class PendingFile {
public:
    PendingFile() = default;
    ~PendingFile() { abandon(); }
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // Creates the temporary file for `path`; false with `error` set.
    bool open(const std::string& path, std::string& error);
    bool isOpen() const { return fd_ >= 0; }

    // Appends bytes; false once any write has failed.
    bool write(const void* bytes, size_t count);
    // Moves to byte `offset` from the start; false once any write has failed.
    bool seek(long offset);
    // Hands the buffered bytes to the system.
    bool flush();
    // Whether a write failed, and why (the system's words, "" when none).
    bool failed() const { return failedErrno_ != 0; }
    const char* failure() const;

    // Writes everything out, closes the file and gives it its name; on
    // failure the temporary file is removed, the target left as it was and
    // `error` names the cause.
    bool commit(std::string& error);
    // Closes and removes the temporary file.
    void abandon();
    // Lets go of the file without closing or removing it (in a forked child,
    // whose parent still writes it).
    void forget() {
        fd_ = -1;
        buffer_.clear();
        path_.clear();
        temporary_.clear();
    }

    // The temporary file while it is open.
    const std::string& temporaryPath() const { return temporary_; }

private:
    bool fail(int error);
    bool writeOut(const uint8_t* bytes, size_t count);

    std::string path_;
    std::string temporary_;
    int fd_ = -1;
    std::vector<uint8_t> buffer_;  // bytes not yet handed to the system
    int failedErrno_ = 0;
};

// Why `path` cannot be written: empty when it names a regular file or
// nothing yet, else the reason ("it is a named pipe, not a regular file").
std::string targetRefusal(const std::string& path);

// Whether a file can be written at `path`: the target is checked and a
// temporary file created beside it and removed again; nothing else is
// touched. False with `error` set.
bool checkWritable(const std::string& path, std::string& error);

}  // namespace quorvan::present
