// The blocks of a GIF file for the browser build, written as giflib writes
// them (see giflib_web/gif_lib.h): a recording made on the page has the
// bytes of the same recording made natively.
#include <cstdlib>
#include <cstring>
#include <new>

#include "present/giflib_web/gif_lib.h"

namespace {

// Every byte of the file passes through here. A callback that takes fewer than `count` bytes
// counts as a failure, and Error keeps the reason for the caller to read later.
bool put(GifFileType* gif, const void* bytes, int count) {
    if (gif->Output(gif, static_cast<const GifByteType*>(bytes), count) == count) return true;
    gif->Error = E_GIF_ERR_WRITE_FAILED;
    return false;
}

bool putByte(GifFileType* gif, int byte) {
    const GifByteType b = static_cast<GifByteType>(byte);
    return put(gif, &b, 1);
}

// Low byte first, as GIF stores its numbers: 800 (0x0320) goes out as 0x20, 0x03. Only the low 16
// bits are kept.
bool putWord(GifFileType* gif, int word) {
    const GifByteType b[2] = {static_cast<GifByteType>(word), static_cast<GifByteType>(word >> 8)};
    return put(gif, b, 2);
}

// Writes no count of its own: a reader takes the table's length from the size bits in the flags
// byte that the callers write before it.
bool putMap(GifFileType* gif, const ColorMapObject* map) {
    for (int i = 0; i < map->ColorCount; ++i) {
        const GifByteType rgb[3] = {map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue};
        if (!put(gif, rgb, 3)) return false;
    }
    return true;
}

// Bits for `n` colours, at least 1.
int bitSize(int n) {
    int bits = 1;
    while ((1 << bits) < n) ++bits;
    return bits;
}

}  // namespace

extern "C" {

// Writes nothing yet. The zeroed memory matters: both colour table pointers start as null, which
// EGifPutImageDesc and EGifCloseFile rely on when they free them.
GifFileType* EGifOpen(void* userData, OutputFunc output, int* error) {
    auto* gif = static_cast<GifFileType*>(std::calloc(1, sizeof(GifFileType)));
    if (!gif) {
        if (error) *error = E_GIF_ERR_NOT_ENOUGH_MEM;
        return nullptr;
    }
    gif->UserData = userData;
    gif->Output = output;
    return gif;
}

// Only GIF89a is written: the recordings carry extensions.
void EGifSetGifVersion(GifFileType*, bool) {}

int EGifPutScreenDesc(GifFileType* gif, int width, int height, int colorResolution, int background,
                      const ColorMapObject* map) {
    gif->SWidth = width;
    gif->SHeight = height;
    if (map) {
        // A copy, so the caller keeps its own map; later images without a table of their own take
        // their code size from it.
        gif->SColorMap = GifMakeMapObject(map->ColorCount, map->Colors);
        if (!gif->SColorMap) {
            gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
            return GIF_ERROR;
        }
    }
    // The resolution is stored less one in bits 4 to 6, and the table size as its bits less one in
    // the lowest three: resolution 8 with 256 unsorted colours gives 0x70 | 0x80 | 7 = 0xF7.
    int flags = ((colorResolution - 1) & 7) << 4;
    if (map) flags |= 0x80 | (map->SortFlag ? 0x08 : 0) | (map->BitsPerPixel - 1);
    const bool ok = put(gif, "GIF89a", 6) && putWord(gif, width) && putWord(gif, height) && putByte(gif, flags) &&
                    putByte(gif, background) && putByte(gif, 0) && (!map || putMap(gif, map));
    return ok ? GIF_OK : GIF_ERROR;
}

int EGifPutExtensionLeader(GifFileType* gif, int code) {
    return putByte(gif, '!') && putByte(gif, code) ? GIF_OK : GIF_ERROR;
}

// The length goes out as a single byte, so a block holds at most 255 bytes; a length of 0 would
// read as the end of the extension.
int EGifPutExtensionBlock(GifFileType* gif, int length, const void* bytes) {
    return putByte(gif, length) && put(gif, bytes, length) ? GIF_OK : GIF_ERROR;
}

int EGifPutExtensionTrailer(GifFileType* gif) { return putByte(gif, 0) ? GIF_OK : GIF_ERROR; }

int EGifPutExtension(GifFileType* gif, int code, int length, const void* bytes) {
    return EGifPutExtensionLeader(gif, code) && EGifPutExtensionBlock(gif, length, bytes) &&
                   EGifPutExtensionTrailer(gif)
               ? GIF_OK
               : GIF_ERROR;
}

// Only fills `bytes`, which needs room for four; the caller still has to write them as an
// extension block. Disposal 1, delay 10 and transparent index 5 give 0x05, 0x0A, 0x00, 0x05.
size_t EGifGCBToExtension(const GraphicsControlBlock* control, GifByteType* bytes) {
    bytes[0] = static_cast<GifByteType>(((control->DisposalMode & 7) << 2) | (control->UserInputFlag ? 0x02 : 0) |
                                        (control->TransparentColor != NO_TRANSPARENT_COLOR ? 0x01 : 0));
    bytes[1] = static_cast<GifByteType>(control->DelayTime & 0xff);
    bytes[2] = static_cast<GifByteType>((control->DelayTime >> 8) & 0xff);
    bytes[3] = static_cast<GifByteType>(control->TransparentColor);
    return 4;
}

// The descriptor, the image's own table if it has one, and the code size
// of its pixels (its table's bits, else the global table's, at least 2).
int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool interlace,
                     const ColorMapObject* map) {
    // The previous image's table goes first, and the pointer is cleared so that a failure below
    // does not leave EGifCloseFile a freed table to free again.
    GifFreeMapObject(gif->Image.ColorMap);
    gif->Image.ColorMap = nullptr;
    if (map) {
        gif->Image.ColorMap = GifMakeMapObject(map->ColorCount, map->Colors);
        if (!gif->Image.ColorMap) {
            gif->Error = E_GIF_ERR_NOT_ENOUGH_MEM;
            return GIF_ERROR;
        }
    }
    gif->Image = {left, top, width, height, interlace, gif->Image.ColorMap};
    const ColorMapObject* table = map ? map : gif->SColorMap;
    // Checked before the first byte of the descriptor, so an image without any table leaves the
    // output as it was.
    if (!table) {
        gif->Error = E_GIF_ERR_NO_COLOR_MAP;
        return GIF_ERROR;
    }
    // An interlaced image with 16 colours of its own gives 0x80 | 3 | 0x40 = 0xC3.
    const int flags = (map ? 0x80 | (map->BitsPerPixel - 1) : 0) | (interlace ? 0x40 : 0);
    const int codeSize = table->BitsPerPixel < 2 ? 2 : table->BitsPerPixel;
    const bool ok = putByte(gif, ',') && putWord(gif, left) && putWord(gif, top) && putWord(gif, width) &&
                    putWord(gif, height) && putByte(gif, flags) && (!map || putMap(gif, map)) &&
                    putByte(gif, codeSize);
    return ok ? GIF_OK : GIF_ERROR;
}

// A sub-block: its length byte, then that many bytes.
int EGifPutCode(GifFileType* gif, int, const GifByteType* block) { return EGifPutCodeNext(gif, block); }

// Null ends the image data with the empty sub-block.
int EGifPutCodeNext(GifFileType* gif, const GifByteType* block) {
    if (!block) return putByte(gif, 0) ? GIF_OK : GIF_ERROR;
    // The length byte does not count itself, hence the one more: a full block of 255 sends 256
    // bytes.
    return put(gif, block, block[0] + 1) ? GIF_OK : GIF_ERROR;
}

// Writes the trailer and frees the writer.
int EGifCloseFile(GifFileType* gif, int* error) {
    if (!gif) return GIF_ERROR;
    const bool ok = putByte(gif, ';');
    // Must come before the free below, which takes Error with it. The writer is gone even when the
    // trailer fails, so `gif` may not be used after this call.
    if (!ok && error) *error = gif->Error;
    GifFreeMapObject(gif->SColorMap);
    GifFreeMapObject(gif->Image.ColorMap);
    std::free(gif);
    return ok ? GIF_OK : GIF_ERROR;
}

ColorMapObject* GifMakeMapObject(int colorCount, const GifColorType* colors) {
    // A power of two has a single bit set: 16 & 15 is 0, while 12 & 11 is 8 and is refused. The
    // size bits of the flags byte can only express powers of two.
    if (colorCount <= 0 || colorCount > 256 || (colorCount & (colorCount - 1)) != 0) return nullptr;
    auto* map = static_cast<ColorMapObject*>(std::calloc(1, sizeof(ColorMapObject)));
    if (!map) return nullptr;
    map->Colors = static_cast<GifColorType*>(std::calloc(static_cast<size_t>(colorCount), sizeof(GifColorType)));
    if (!map->Colors) {
        std::free(map);
        return nullptr;
    }
    map->ColorCount = colorCount;
    map->BitsPerPixel = bitSize(colorCount);
    // Without `colors` the entries stay zero, which is black.
    if (colors) std::memcpy(map->Colors, colors, static_cast<size_t>(colorCount) * sizeof(GifColorType));
    return map;
}

// Null is accepted, so callers can pass a table that was never set.
void GifFreeMapObject(ColorMapObject* map) {
    if (!map) return;
    std::free(map->Colors);
    std::free(map);
}

const char* GifErrorString(int error) {
    switch (error) {
        case E_GIF_ERR_WRITE_FAILED: return "Failed to write to given file";
        case E_GIF_ERR_NO_COLOR_MAP: return "No colormap given";
        case E_GIF_ERR_NOT_ENOUGH_MEM: return "Not enough memory";
        default: return "Unknown error";
    }
}

}
