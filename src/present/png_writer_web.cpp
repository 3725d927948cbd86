// PNG files in the browser build, which has no libpng. They land in the
// page's file system, where the page offers them for download. Its encoder
// writes RGB only, so indexed pictures are written as the colours they show.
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

bool writeIndexedPng(const std::string& path, const IndexedPicture& picture, std::string& error) {
    if (!picture.indices || !picture.palette || picture.colours < 1 || picture.colours > 256 ||
        picture.stride < picture.width || picture.width > 0xFFFF || picture.height > 0xFFFF) {
        error = "the picture is incomplete";
        return false;
    }
    emulated::Picture rgb;
    rgb.width = static_cast<uint16_t>(picture.width);
    rgb.height = static_cast<uint16_t>(picture.height);
    rgb.rgb.reserve(size_t{picture.width} * picture.height * 3);
    for (uint32_t y = 0; y < picture.height; ++y) {
        for (uint32_t x = 0; x < picture.width; ++x) {
            const uint8_t index = picture.indices[y * picture.stride + x];
            const emulated::Rgb c = index < picture.colours ? picture.palette[index] : emulated::Rgb{0, 0, 0};
            rgb.rgb.insert(rgb.rgb.end(), {c.red, c.green, c.blue});
        }
    }
    return writePng(path, rgb, error);
}

bool writeSnapshotPng(const std::string& path, const emulated::Snapshot& snapshot, std::string& error) {
    if (snapshot.indices.size() < size_t{snapshot.width} * snapshot.height) {
        error = "the picture is incomplete";
        return false;
    }
    IndexedPicture picture;
    picture.width = snapshot.width;
    picture.height = snapshot.height;
    picture.indices = snapshot.indices.data();
    picture.stride = snapshot.width;
    picture.palette = snapshot.palette.data();
    return writeIndexedPng(path, picture, error);
}

}  // namespace quorvan::present
