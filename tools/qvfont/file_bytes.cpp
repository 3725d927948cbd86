/*
 * Loads a whole file into memory and unpacks it with zlib when it starts with the bytes 1F 8B. The
 * error messages leave out the path, which openFontSource adds.
 */
#include "file_bytes.h"

#include <zlib.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>

#include "conversion_error.h"

namespace qvfont {

std::vector<uint8_t> gunzip(const std::vector<uint8_t>& packed) {
    // The zeroed fields make zlib use its own default allocators.
    z_stream stream{};
    // 16 + MAX_WBITS: expect a gzip header and trailer.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) throw ConversionError("cannot start the gzip decoder");
    std::vector<uint8_t> out;
    uint8_t buffer[65536];
    stream.next_in = const_cast<Bytef*>(packed.data());
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    do {
        // The buffer is reused each round: 100000 unpacked bytes take one round of 65536 and one
        // of 34464.
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) break;
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        // A completely filled buffer may mean that more output is waiting, so the loop goes on in
        // that case even without input.
        if (status == Z_OK && stream.avail_in == 0 && stream.avail_out != 0) break;  // input ended early
    } while (status != Z_STREAM_END);
    // Released before the status is judged, as the throw below would skip it.
    inflateEnd(&stream);
    if (status != Z_STREAM_END) {
        throw ConversionError(status == Z_DATA_ERROR ? "damaged gzip data" : "gzip data cut short (truncated file)");
    }
    return out;
}

std::vector<uint8_t> readInputFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ConversionError("cannot open: " + std::string(std::strerror(errno)));
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) throw ConversionError("cannot read the file");
    if (bytes.size() >= 2 && bytes[0] == 0x1F && bytes[1] == 0x8B) return gunzip(bytes);
    return bytes;
}

}  // namespace qvfont
