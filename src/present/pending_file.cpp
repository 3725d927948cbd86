/*
 * Writes to a temporary name and renames on commit; path_ is kept so that commit() and abandon()
 * can derive that name again.
 */
#include "present/pending_file.h"

#include <cerrno>
#include <cstring>

namespace quorvan::present {

bool PendingFile::open(const std::string& path, std::string& error) {
    // Reopening discards an unfinished earlier file.
    abandon();
    if (path.empty()) {
        error = "the file name is empty";
        return false;
    }
    path_ = path;
    file_ = std::fopen(temporaryName(path).c_str(), "wb");
    if (!file_) {
        error = std::strerror(errno);
        return false;
    }
    return true;
}

bool PendingFile::commit(std::string& error) {
    if (!file_) {
        error = "the file is not open";
        return false;
    }
    const std::string temporary = temporaryName(path_);
    // The stream's error flag is sticky, so callers may leave individual writes unchecked.
    bool ok = std::ferror(file_) == 0;
    if (!ok) error = "a write failed";
    // Closing flushes buffered bytes and can itself fail, so it must succeed before the rename.
    if (std::fclose(file_) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    file_ = nullptr;
    if (ok && std::rename(temporary.c_str(), path_.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

// Does nothing after commit(), which clears file_, so the destructor leaves the finished file
// alone.
void PendingFile::abandon() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporaryName(path_).c_str());
}

bool checkWritable(const std::string& path, std::string& error) {
    PendingFile probe;
    if (!probe.open(path, error)) return false;
    probe.abandon();
    return true;
}

}  // namespace quorvan::present
