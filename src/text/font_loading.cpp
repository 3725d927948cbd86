// Adding fonts to the table: from a file at a byte position, or from a block
// in client memory.
#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "frame/fatal_error.h"
#include "frame/library_state.h"
#include "frame/library_thread.h"
#include "frame/return_address.h"
#include "frame/runtime.h"
#include "platform/platform.h"
#include "quorvan.h"
#include "text/font_table.h"
#include "text/length_string.h"

namespace quorvan::text {

namespace {

// Reads until `bytes` is full or the file delivers nothing more; bytes that
// were not read are left as they are. The count is not reported: a short
// file still adds its font.
void readBlock(Platform& pc, int handle, std::span<uint8_t> bytes) {
    while (!bytes.empty()) {
        uint32_t got = pc.fileRead(handle, bytes);
        if (got == 0 || got > bytes.size()) break;
        bytes = bytes.subspan(got);
    }
}

// Glyph memory from the run-time heap. Kept out of line so that a heap
// overflow reports the address of the call inside LOADFONT.
[[gnu::noinline]] uint8_t* allocateGlyphs(uint32_t size) {
    return static_cast<uint8_t*>(runtime::heapAllocate(size, QUORVAN_RETURN_ADDRESS()));
}

// A length-prefixed name as the program passed it, in quotes, with bytes
// that a terminal would not show written as \xNN.
std::string quoted(const uint8_t* chars, uint32_t length) {
    std::string text = "\"";
    for (uint32_t i = 0; i < length; ++i) {
        const uint8_t c = chars[i];
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            text += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            text += escaped;
        }
    }
    return text + "\"";
}

// The console line of a fatal font error names no file; standard error gets
// one that does, and says whether the name was cut.
[[gnu::cold]] void nameFontFailure(const uint8_t* name, int32_t position, uint8_t code) {
    const uint32_t length = name[0];
    const std::string passed = quoted(name + 1, length);
    std::string line = "QUORVAN: LOADFONT(" + passed + ", " + std::to_string(position) + "): ";
    if (code == kFatalTooManyFonts) {
        line += "all " + std::to_string(kFontSlots) + " font slots are taken (fonts are never removed)";
    } else {
        line += length > kMaxNameLength ? "the file " + quoted(name + 1, kMaxNameLength) : std::string("the file");
        line += " cannot be opened, or not positioned at that byte";
        if (length > kMaxNameLength) {
            line += "; the name was cut to its first " + std::to_string(kMaxNameLength) + " of " +
                    std::to_string(length) + " characters";
        }
    }
    std::fprintf(stderr, "%s.\n", line.c_str());
}

[[noreturn]] void fontFatal(const uint8_t* name, int32_t position, uint8_t code) {
    nameFontFailure(name, position, code);
    FATALERROR(code);
}

// The next free slot, or the program ends because all ten are taken.
FontRecord& claimSlot() {
    LibraryState& s = state();
    if (s.fontCount >= kFontSlots) {
        std::fprintf(stderr, "QUORVAN: REGISTERFONT: all %u font slots are taken (fonts are never removed).\n",
                     static_cast<unsigned>(kFontSlots));
        FATALERROR(kFatalTooManyFonts);
    }
    ++s.fontCount;
    return s.fontTable[s.fontCount - 1];
}

}  // namespace

}  // namespace quorvan::text

using namespace quorvan;
using namespace quorvan::text;

extern "C" {

void LOADFONT(const uint8_t* name, int32_t position) {
    QUORVAN_ENTRY();
    StringCopy<kMaxNameLength> fileName(name);
    if (state().fontCount >= kFontSlots) fontFatal(name, position, kFatalTooManyFonts);

    // A name with a zero byte inside names no host file, and no file has a
    // byte before its start: both count as a file that cannot be opened or
    // positioned.
    Platform& pc = platform();
    bool nameUsable = std::memchr(fileName.chars, 0, fileName.length) == nullptr;
    int handle = nameUsable ? pc.fileOpen(reinterpret_cast<const char*>(fileName.chars)) : -1;
    if (handle < 0) fontFatal(name, position, kFatalFontNotFound);
    if (position < 0 || !pc.fileSeek(handle, static_cast<uint32_t>(position))) {
        pc.fileClose(handle);
        fontFatal(name, position, kFatalFontNotFound);
    }

    FontRecord& slot = claimSlot();
    std::memset(&slot.header, 0, sizeof slot.header);
    readBlock(pc, handle, {reinterpret_cast<uint8_t*>(&slot.header), sizeof slot.header});

    uint32_t size = glyphDataSize(slot.header);
    uint8_t* glyphs = allocateGlyphs(size);
    if (glyphs) {
        // Glyph bytes a short file does not deliver read as 0.
        std::memset(glyphs, 0, size);
        readBlock(pc, handle, {glyphs, size});
    }
    slot.glyphs = glyphs;
    pc.fileClose(handle);
    state().currentFont = state().fontCount;
}

void REGISTERFONT(const void* font) {
    QUORVAN_ENTRY();
    FontRecord& slot = claimSlot();
    const uint8_t* block = static_cast<const uint8_t*>(font);
    std::memcpy(&slot.header, block, sizeof slot.header);
    slot.glyphs = block + sizeof(FontHeader);
    state().currentFont = state().fontCount;
}

}  // extern "C"
