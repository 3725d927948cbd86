// PNG files in the browser build, which has no libpng. They land in the
// page's file system, where the page offers them for download. Its encoder
// writes RGB only, so indexed pictures are written as the colours they show.
#include "present/pending_file.h"
#include "present/png_writer.h"
#include "present/stored_png.h"

namespace quorvan::present {

bool writePng(const std::string& path, const emulated::Picture& picture, std::string& error) {
    if (picture.width == 0 || picture.height == 0) {
        error = "the picture is empty";
        return false;
    }
    std::vector<uint8_t> bytes = encodeStoredPng(picture);
    PendingFile file;
    if (!file.open(path, error)) return false;
    file.write(bytes.data(), bytes.size());
    return file.commit(error);  // a failed write is found there and the file removed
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
