/*
 * Builds a complete PNG file in memory from an RGB picture. encodeStoredPng writes the signature
 * and then three chunks through putChunk, which adds length and checksum to each. The pixels pass
 * through imageData, which first lays out all lines and then wraps them as a zlib stream, so
 * several copies of the picture exist for a while.
 */
#include "present/stored_png.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace quorvan::present {

namespace {

const std::array<uint32_t, 256>& crcTable() {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            // Eight steps of the bit-reversed CRC-32, one per bit. For n = 128 seven shifts leave
            // 1, and the eighth gives 0xEDB88320.
            for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(value >> shift));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    // Taken after the length is written, because the checksum covers the type and the data but not
    // the length.
    size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = start; i < out.size(); ++i) crc = crcTable()[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    putBigEndian(out, crc ^ 0xFFFFFFFFu);
}

// A zlib stream of stored blocks: each line is a filter byte (0) and its
// pixels.
std::vector<uint8_t> imageData(const emulated::Picture& picture) {
    size_t line = size_t{picture.width} * 3;
    std::vector<uint8_t> raw;
    raw.reserve((line + 1) * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = picture.rgb.data() + y * line;
        raw.insert(raw.end(), row, row + line);
    }
    std::vector<uint8_t> z = {0x78, 0x01};
    size_t at = 0;
    do {
        // A stored block has a 16-bit length. A 320 x 200 picture has 200 * 961 = 192200 bytes and
        // needs three blocks, the last of 61130.
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        // The header byte holds just the last-block flag; the length and its complement follow,
        // low byte first.
        z.push_back(last ? 1 : 0);
        z.push_back(static_cast<uint8_t>(n));
        z.push_back(static_cast<uint8_t>(n >> 8));
        z.push_back(static_cast<uint8_t>(~n));
        z.push_back(static_cast<uint8_t>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
    } while (at < raw.size());
    uint32_t a = 1, b = 0;
    for (uint8_t byte : raw) {
        // Adler-32, taken over the unwrapped bytes without the block headers.
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian(z, (b << 16) | a);
    return z;
}

}  // namespace

std::vector<uint8_t> encodeStoredPng(const emulated::Picture& picture) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, picture.width);
    putBigEndian(header, picture.height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", imageData(picture));
    putChunk(out, "IEND", {});
    return out;
}


}  // namespace quorvan::present
