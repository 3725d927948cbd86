/*
 * Saves a font file through a temporary one that takes its name only after a successful close, and
 * loads existing files whole, a missing one counting as no bytes.
 */
#include "image_file.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "conversion_error.h"

namespace qvfont {

void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    // The process id keeps two runs writing the same output from sharing a temporary file.
    const std::string temp = path + ".tmp" + std::to_string(getpid());
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        if (!out) throw ConversionError(path + ": cannot write: " + std::strerror(errno));
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        // Closing flushes the last buffered bytes, so a failure there still reaches the test
        // below.
        out.close();
        if (!out) {
            std::remove(temp.c_str());
            throw ConversionError(path + ": cannot write (disk full?)");
        }
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        // Saved first because remove() may overwrite errno.
        const std::string cause = std::strerror(errno);
        std::remove(temp.c_str());
        throw ConversionError(path + ": cannot write: " + cause);
    }
}

std::vector<uint8_t> readExistingFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return {};
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConversionError(path + ": cannot read: " + std::strerror(errno));
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

}  // namespace qvfont
