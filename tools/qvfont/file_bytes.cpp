/*
 * Reads whole files into memory under a size limit and unpacks gzip data. Both the file reader and
 * the unpacker work in 64 KiB blocks and check the limit before they append, so the result never
 * grows past it. A missing file is a plain false from the bounded reader, which the input reader
 * turns into an error like the other failures.
 */
#include "file_bytes.h"

#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "conversion_error.h"

namespace qvfont {

namespace {

// Rounds down to whole MiB: 64 << 20 gives "64 MiB", anything below 1 << 20 gives "0 MiB".
std::string mebibytes(size_t bytes) { return std::to_string(bytes >> 20) + " MiB"; }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

}  // namespace

std::vector<uint8_t> gunzip(const std::vector<uint8_t>& packed, size_t limit) {
    z_stream stream{};
    // 16 + MAX_WBITS: expect a gzip header and trailer.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw ConversionError("cannot start the gzip decoder");
    std::vector<uint8_t> out;
    uint8_t buffer[65536];
    // zlib declares its input pointer non-const, but inflate does not write through it.
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    bool tooLarge = false;
    do {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        // Running out of input exactly when the buffer filled ends here too: the next call returns
        // Z_BUF_ERROR, reported below as cut short.
        if (status != Z_OK && status != Z_STREAM_END) break;
        const size_t produced = sizeof buffer - stream.avail_out;
        // Subtracting cannot wrap, as `out` never exceeds `limit`. With a limit of 100000 and
        // 65536 bytes stored, a block may add at most 34464.
        if (produced > limit - out.size()) {
            tooLarge = true;
            break;
        }
        out.insert(out.end(), buffer, buffer + produced);
        // A full buffer may mean more output is pending inside zlib, so only spare room with no
        // input left proves the end.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // input ended early
    } while (status != Z_STREAM_END);
    // Errors are thrown after this call, so the decoder's memory is released first.
    inflateEnd(&stream);
    if (tooLarge) throw ConversionError("the gzip data unpacks to more than " + mebibytes(limit) + ", more than a font file takes");
    if (status != Z_STREAM_END) {
        throw ConversionError(status == Z_DATA_ERROR ? "damaged gzip data" : "gzip data cut short (truncated file)");
    }
    return out;
}

bool readBoundedFile(const std::string& path, std::vector<uint8_t>& bytes, size_t limit) {
    bytes.clear();
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        if (errno == ENOENT) return false;
        throw ConversionError("cannot open: " + std::string(std::strerror(errno)));
    }
    uint8_t buffer[65536];
    size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        if (n > limit - bytes.size()) {
            bytes.clear();
            throw ConversionError("larger than " + mebibytes(limit) + ", more than a font file takes");
        }
        bytes.insert(bytes.end(), buffer, buffer + n);
    }
    // fread returns 0 both at the end and on an error; only ferror tells them apart.
    if (std::ferror(file.get())) throw ConversionError("cannot read the file: " + std::string(std::strerror(errno)));
    return true;
}

std::vector<uint8_t> readInputFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!readBoundedFile(path, bytes)) throw ConversionError("cannot open: " + std::string(std::strerror(ENOENT)));
    if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) return gunzip(bytes);
    return bytes;
}

}  // namespace qvfont
