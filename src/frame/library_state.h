// The one global state record of the library, its fields in a fixed order.
// Every entry point reads and writes this record.
#pragma once

#include <cstdint>

#include "base/palette_entry.h"
#include "platform/firmware_blocks.h"

namespace quorvan {

class Platform;

#pragma pack(push, 1)

// The 240-byte header at the start of every font image.
struct FontHeader {
    uint8_t name[12];        // length-prefixed, length 0..11
    uint8_t cellWidth;       // pixels; a glyph row takes cellWidth / 4 bytes
    uint8_t cellHeight;      // rows per glyph
    uint8_t reserved;
    uint8_t bytesPerGlyph;   // glyph data bytes per character
    uint8_t advance[224];    // advance width of codes 32..255
};
static_assert(sizeof(FontHeader) == 240);

#pragma pack(pop)

// One slot of the font table.
struct FontRecord {
    FontHeader header;
    const uint8_t* glyphs;  // 224 * bytesPerGlyph bytes, or null
};

inline constexpr int kFontSlots = 10;
inline constexpr uint32_t kColorCubeSize = 4096;
inline constexpr uint32_t kCursorSaveSize = 1024;

struct LibraryState {
    uint8_t drawColor;
    uint8_t backColor;
    FontRecord fontTable[kFontSlots];  // fonts 1..10 live at index 0..9
    uint8_t currentFont;
    uint8_t fontCount;
    uint8_t charGap;
    uint8_t fontColor1, fontColor2, fontColor3;
    int16_t logicalWidth, logicalHeight;
    int16_t screenWidth, screenHeight;
    uint8_t statusOn;
    int16_t statusLines;
    uint8_t virtualOn;
    uint16_t videoSelector;
    uint32_t linearBase;
    uint32_t videoSize;
    uint32_t physBase;
    uint8_t* transferBuffer;  // 256 bytes of conventional memory
    uint16_t transferSegment;
    RealModeCallRegs realModeRegs;
    uint32_t bytesPerLine;
    PaletteEntry palette[256];
    PaletteEntry userPalette[256];
    PaletteEntry previousPalette[256];
    uint8_t userMap[256];
    uint8_t remapTable[256];
    uint8_t* colorCube;  // 4096 bytes
    int16_t lastUserColor;
    int16_t scratchIndex;
    int16_t scratchDistance;
    int16_t clipX1, clipX2, clipY1, clipY2;
    const uint8_t* cursorSprite;
    uint8_t* cursorSave;  // 1024 bytes
    int16_t cursorX, cursorY;
    int16_t hotX, hotY;
    int16_t savedX, savedY;
    uint8_t cursorVisible;
    int16_t cursorMinX, cursorMaxX, cursorMinY, cursorMaxY;
};

namespace detail {
extern LibraryState g_state;
// Owned by the library and released only when the module is unloaded, which
// comes after every exit handler of the client.
extern Platform* g_platform;
}  // namespace detail

// The state and the platform of the loaded library. Inline: every entry
// point asks for them, the small drawing calls several times.
inline LibraryState& state() { return detail::g_state; }
inline Platform& platform() { return *detail::g_platform; }

}  // namespace quorvan
