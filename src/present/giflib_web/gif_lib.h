// The browser build has no giflib: this is the part of its writing interface
// that the GIF stream uses (gif_stream.cpp), with the same names,
// types and file bytes, so that the page records with the very code that
// records natively. gif_blocks_web.cpp writes the blocks.
#pragma once

#include <stdbool.h>
#include <stddef.h>

extern "C" {

typedef unsigned char GifByteType;
typedef int GifWord;

typedef struct GifColorType {
    GifByteType Red, Green, Blue;
} GifColorType;

typedef struct ColorMapObject {
    int ColorCount;
    int BitsPerPixel;
    bool SortFlag;
    GifColorType* Colors;
} ColorMapObject;

typedef struct GifImageDesc {
    GifWord Left, Top, Width, Height;
    bool Interlace;
    ColorMapObject* ColorMap;  // the current image's own table, a copy
} GifImageDesc;

typedef struct GifFileType GifFileType;
typedef int (*OutputFunc)(GifFileType*, const GifByteType*, int);

struct GifFileType {
    GifWord SWidth, SHeight;
    ColorMapObject* SColorMap;  // the global table, a copy
    GifImageDesc Image;
    int Error;
    void* UserData;
    OutputFunc Output;
};

typedef struct GraphicsControlBlock {
    int DisposalMode;
    bool UserInputFlag;
    int DelayTime;         // centiseconds
    int TransparentColor;  // NO_TRANSPARENT_COLOR for none
} GraphicsControlBlock;

#define GIF_ERROR 0
#define GIF_OK 1
#define DISPOSE_DO_NOT 1
#define NO_TRANSPARENT_COLOR -1
#define GRAPHICS_EXT_FUNC_CODE 0xf9
#define APPLICATION_EXT_FUNC_CODE 0xff
#define E_GIF_ERR_WRITE_FAILED 2
#define E_GIF_ERR_NOT_ENOUGH_MEM 7
#define E_GIF_ERR_NO_COLOR_MAP 5

GifFileType* EGifOpen(void* userData, OutputFunc output, int* error);
void EGifSetGifVersion(GifFileType* gif, bool gif89);
int EGifPutScreenDesc(GifFileType* gif, int width, int height, int colorResolution, int background,
                      const ColorMapObject* map);
int EGifPutExtensionLeader(GifFileType* gif, int code);
int EGifPutExtensionBlock(GifFileType* gif, int length, const void* bytes);
int EGifPutExtensionTrailer(GifFileType* gif);
int EGifPutExtension(GifFileType* gif, int code, int length, const void* bytes);
size_t EGifGCBToExtension(const GraphicsControlBlock* control, GifByteType* bytes);
int EGifPutImageDesc(GifFileType* gif, int left, int top, int width, int height, bool interlace,
                     const ColorMapObject* map);
int EGifPutCode(GifFileType* gif, int codeSize, const GifByteType* block);
int EGifPutCodeNext(GifFileType* gif, const GifByteType* block);
int EGifCloseFile(GifFileType* gif, int* error);
ColorMapObject* GifMakeMapObject(int colorCount, const GifColorType* colors);
void GifFreeMapObject(ColorMapObject* map);
const char* GifErrorString(int error);

}
