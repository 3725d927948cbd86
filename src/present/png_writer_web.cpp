// PNG files in the browser build, which has no libpng. They land in the
// page's file system, where the page offers them for download.
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "present/png_writer.h"
#include "present/stored_png.h"

namespace quorvan::present {


bool writePng(const std::string& path, const emulated::Picture& picture, std::string& error) {
    if (picture.width == 0 || picture.height == 0) {
        error = "the picture is empty";
        return false;
    }
    std::vector<uint8_t> bytes = encodeStoredPng(picture);
    std::string temporary = path + ".partial";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        error = std::strerror(errno);
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (!ok) error = std::strerror(errno);
    if (std::fclose(file) != 0 && ok) {
        error = std::strerror(errno);
        ok = false;
    }
    if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
        error = std::strerror(errno);
        ok = false;
    }
    if (!ok) std::remove(temporary.c_str());
    return ok;
}

}  // namespace quorvan::present
