/*
 * Replaces a file through a PendingFile and reads one back whole, turning a failed open or commit
 * into a ConversionError that begins with the path.
 */
#include "image_file.h"

#include <string>

#include "conversion_error.h"
#include "file_bytes.h"
#include "present/pending_file.h"

namespace qvfont {

void writeFileAtomically(const std::string& path, const std::vector<uint8_t>& bytes) {
    quorvan::present::PendingFile file;
    std::string error;
    if (!file.open(path, error)) throw ConversionError(path + ": cannot write: " + error);
    file.write(bytes.data(), bytes.size());
    if (!file.commit(error)) throw ConversionError(path + ": cannot write: " + error);
}

std::vector<uint8_t> readExistingFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    // A false result becomes an empty vector, the same as an empty file gives.
    if (!readBoundedFile(path, bytes)) return {};
    return bytes;
}

}  // namespace qvfont
