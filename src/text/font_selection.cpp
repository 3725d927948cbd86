// Choosing the current font, and finding a font by name.
#include <cstring>

#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "quorvan.h"
#include "text/font_table.h"
#include "text/length_string.h"

using namespace quorvan;
using namespace quorvan::text;

extern "C" {

void SETFONT(uint8_t number) {
    QUORVAN_ENTRY();
    state().currentFont = number;
}

int16_t GETFONTNUM(const uint8_t* name) {
    QUORVAN_ENTRY_OR(0);
    StringCopy<kMaxNameLength> wanted(name);
    LibraryState& s = state();
    int count = s.fontCount < kFontSlots ? s.fontCount : kFontSlots;
    for (int i = 1; i <= count; ++i) {
        s.scratchIndex = static_cast<int16_t>(i);
        // The slot's name is compared by its own length byte; a length above
        // 11 reaches into the header bytes behind the name field, never past
        // the header, since a match needs no more than 53 characters.
        const uint8_t* slotName = reinterpret_cast<const uint8_t*>(&s.fontTable[i - 1].header);
        if (slotName[0] == wanted.length && std::memcmp(slotName + 1, wanted.chars, wanted.length) == 0) {
            return static_cast<int16_t>(i);
        }
    }
    return 0;
}

}  // extern "C"
