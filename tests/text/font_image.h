// Font images built in memory for the tests: a 240-byte header followed by
// glyph data, with helpers to set pixels and write the image to a file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "frame/library_state.h"

namespace quorvan::testing {

class FontImage {
public:
    // All advances start at `advance`; all glyph bytes at 0.
    FontImage(const std::string& name, uint8_t cellWidth, uint8_t cellHeight, uint8_t bytesPerGlyph,
              uint8_t advance = 0)
        : bytes_(sizeof(FontHeader) + 224u * bytesPerGlyph, 0) {
        setName(name);
        bytes_[12] = cellWidth;
        bytes_[13] = cellHeight;
        bytes_[15] = bytesPerGlyph;
        for (int code = 32; code < 256; ++code) setAdvance(static_cast<uint8_t>(code), advance);
    }

    uint8_t cellWidth() const { return bytes_[12]; }
    uint8_t cellHeight() const { return bytes_[13]; }
    uint8_t bytesPerGlyph() const { return bytes_[15]; }
    uint32_t rowBytes() const { return cellWidth() / 4u; }

    // Any length byte (the format allows 0..11) with up to 11 characters.
    void setName(const std::string& name) {
        bytes_[0] = static_cast<uint8_t>(name.size());
        for (size_t i = 0; i < 11; ++i) bytes_[1 + i] = i < name.size() ? static_cast<uint8_t>(name[i]) : 0;
    }
    void setAdvance(uint8_t code, uint8_t width) { bytes_[16 + code - 32] = width; }
    uint8_t advance(uint8_t code) const { return bytes_[16 + code - 32]; }

    // Byte `index` of the glyph data (no check beyond the vector's size).
    uint8_t& glyphByte(uint32_t index) { return bytes_.at(sizeof(FontHeader) + index); }

    // Pixel (row, column) of the glyph of `code`, by the row layout: row r at
    // r * rowBytes bytes into the glyph, four pixels to a byte, lowest first.
    void setPixel(uint8_t code, uint32_t row, uint32_t column, uint32_t value) {
        uint32_t index = (code - 32u) * bytesPerGlyph() + row * rowBytes() + column / 4;
        uint8_t& b = glyphByte(index);
        uint32_t shift = 2 * (column % 4);
        b = static_cast<uint8_t>((b & ~(3u << shift)) | ((value & 3u) << shift));
    }

    std::vector<uint8_t>& bytes() { return bytes_; }
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    const uint8_t* data() const { return bytes_.data(); }

private:
    std::vector<uint8_t> bytes_;
};

// A directory of its own for one test's files, removed at the end.
class TempDir {
public:
    TempDir() {
        char pattern[] = "/tmp/qvtext_XXXXXX";
        path_ = mkdtemp(pattern) ? pattern : "/tmp";
    }
    ~TempDir() {
        for (const std::string& f : files_) std::remove(f.c_str());
        std::remove(path_.c_str());
    }
    const std::string& path() const { return path_; }

    // Writes `bytes` to the file `name` inside the directory; returns its path.
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
        std::string file = path_ + "/" + name;
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f) {
            if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        files_.push_back(file);
        return file;
    }

private:
    std::string path_;
    std::vector<std::string> files_;
};

// A length-prefixed string (up to 255 characters).
inline std::vector<uint8_t> pstr(const std::string& text) {
    std::vector<uint8_t> s(text.size() + 1);
    s[0] = static_cast<uint8_t>(text.size());
    for (size_t i = 0; i < text.size(); ++i) s[i + 1] = static_cast<uint8_t>(text[i]);
    return s;
}

}  // namespace quorvan::testing
