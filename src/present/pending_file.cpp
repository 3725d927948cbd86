#include "present/pending_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace quorvan::present {

namespace {

// Longest name of one folder entry.
constexpr size_t kLongestName = NAME_MAX;
constexpr char kSuffix[] = ".partial";
constexpr size_t kRandomLength = 6;
// The temporary name: the target's name, cut to leave room, a dot, the
// random part and the suffix.
constexpr size_t kRoomForTarget = kLongestName - 1 - kRandomLength - (sizeof kSuffix - 1);
constexpr int kAttempts = 100;
// Bytes gathered before they go to the system in one write.
constexpr size_t kBufferSize = 64 * 1024;

std::string kindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISLNK(mode)) return "a symbolic link";
    if (S_ISFIFO(mode)) return "a named pipe";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// A few letters no other writer is likely to pick; creating the file
// exclusively settles the rest.
std::string randomPart() {
    static std::atomic<uint64_t> counter{0};
    uint64_t bits = 0;
    if (::getentropy(&bits, sizeof bits) != 0) bits = 0;  // the clock and the counter still differ
    bits ^= static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    bits ^= uint64_t{static_cast<uint32_t>(::getpid())} << 40;
    bits += counter.fetch_add(0x9E3779B97F4A7C15ull, std::memory_order_relaxed);
    static constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string part;
    for (size_t i = 0; i < kRandomLength; ++i) {
        part += kLetters[bits % (sizeof kLetters - 1)];
        bits /= sizeof kLetters - 1;
    }
    return part;
}

std::string temporaryNameFor(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::string name = path.substr(nameStart, kRoomForTarget);
    return path.substr(0, nameStart) + name + "." + randomPart() + kSuffix;
}

}  // namespace

std::string targetRefusal(const std::string& path) {
    if (path.empty()) return "the file name is empty";
    if (path.back() == '/') return "the name ends in /, which names a folder";
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) {
        return errno == ENOENT ? std::string() : std::string(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) return "it is " + kindOf(info.st_mode) + ", not a regular file";
    // Only a file this program could open for writing is replaced.
    if (::access(path.c_str(), W_OK) != 0) return std::strerror(errno);
    return {};
}

bool PendingFile::open(const std::string& path, std::string& error) {
    abandon();
    failedErrno_ = 0;
    error = targetRefusal(path);
    if (!error.empty()) return false;
    struct stat old {};
    const bool replacing = ::lstat(path.c_str(), &old) == 0;
    int fd = -1;
    std::string temporary;
    for (int attempt = 0; attempt < kAttempts && fd < 0; ++attempt) {
        temporary = temporaryNameFor(path);
        // 0666: the umask decides, as for any new file.
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    // The file that replaces an old one keeps its permissions, as writing
    // into the old one would.
    if (replacing) static_cast<void>(::fchmod(fd, old.st_mode & 0777));
    fd_ = fd;
    buffer_.clear();
    buffer_.reserve(kBufferSize);
    path_ = path;
    temporary_ = temporary;
    return true;
}

bool PendingFile::fail(int error) {
    if (failedErrno_ == 0) failedErrno_ = error != 0 ? error : EIO;
    return false;
}

const char* PendingFile::failure() const { return failedErrno_ ? std::strerror(failedErrno_) : ""; }

bool PendingFile::writeOut(const uint8_t* bytes, size_t count) {
    while (count > 0) {
        const ssize_t written = ::write(fd_, bytes, count);
        if (written < 0) {
            if (errno == EINTR) continue;
            return fail(errno);
        }
        if (written == 0) return fail(EIO);
        bytes += written;
        count -= static_cast<size_t>(written);
    }
    return true;
}

bool PendingFile::write(const void* bytes, size_t count) {
    if (fd_ < 0 || failed()) return false;
    const auto* p = static_cast<const uint8_t*>(bytes);
    if (buffer_.size() + count > kBufferSize && !flush()) return false;
    // What would not fit an empty buffer goes out at once.
    if (count >= kBufferSize) return writeOut(p, count);
    buffer_.insert(buffer_.end(), p, p + count);
    return true;
}

bool PendingFile::seek(long offset) {
    if (!flush()) return false;
    if (::lseek(fd_, offset, SEEK_SET) < 0) return fail(errno);
    return true;
}

bool PendingFile::flush() {
    if (fd_ < 0 || failed()) return false;
    const bool ok = writeOut(buffer_.data(), buffer_.size());
    buffer_.clear();
    return ok;
}

bool PendingFile::commit(std::string& error) {
    if (fd_ < 0) {
        error = "the file is not open";
        return false;
    }
    flush();
    // On the disk before it has the name, so that a crash leaves the old
    // file or the whole new one. File systems without the call are fine.
    if (!failed() && ::fsync(fd_) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS) fail(errno);
    if (::close(fd_) != 0 && errno != EINTR) fail(errno);
    fd_ = -1;
    std::string refusal;
    if (!failed()) {
        // What took the target's place since the file was opened is left alone.
        refusal = targetRefusal(path_);
        if (refusal.empty() && std::rename(temporary_.c_str(), path_.c_str()) != 0) fail(errno);
    }
    const bool ok = !failed() && refusal.empty();
    if (!ok) {
        error = refusal.empty() ? failure() : refusal;
        ::unlink(temporary_.c_str());
    }
    path_.clear();
    temporary_.clear();
    return ok;
}

void PendingFile::abandon() {
    if (fd_ < 0) return;
    ::close(fd_);
    fd_ = -1;
    buffer_.clear();
    ::unlink(temporary_.c_str());
    path_.clear();
    temporary_.clear();
}

bool checkWritable(const std::string& path, std::string& error) {
    PendingFile probe;
    if (!probe.open(path, error)) return false;
    probe.abandon();
    return true;
}

}  // namespace quorvan::present
