/*
 * Loads and stores whole files, turning failures into an ImageError that begins with the path;
 * reading checks its size limit chunk by chunk, and writing counts as done only once the
 * PendingFile commits.
 */
#include "image_files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "image_error.h"
#include "present/pending_file.h"

namespace qvimage {

std::vector<uint8_t> readWholeFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) throw ImageError(path + ": cannot be read (" + std::strerror(errno) + ")");
    std::vector<uint8_t> bytes;
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
        // Tested before the insert, so `bytes` never exceeds the limit and the subtraction cannot
        // wrap.
        if (n > kLargestInput - bytes.size()) {
            std::fclose(f);
            throw ImageError(path + ": larger than " + std::to_string(kLargestInput >> 20) +
                             " MiB, more than the tool takes");
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // fread returns 0 at the end and on an error alike; ferror tells them apart and needs the file
    // still open.
    const bool failed = std::ferror(f) != 0;
    std::fclose(f);
    if (failed) throw ImageError(path + ": cannot be read");
    return bytes;
}

void writeWholeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    quorvan::present::PendingFile file;
    std::string error;
    if (!file.open(path, error)) throw ImageError(path + ": cannot be written (" + error + ")");
    file.write(bytes.data(), bytes.size());
    if (!file.commit(error)) throw ImageError(path + ": cannot be written (" + error + ")");
}

}  // namespace qvimage
