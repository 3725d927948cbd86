// Fuzzes fonts and text: a font image from the input (header as given, the
// glyph data as long as its header says), then strings drawn with WRTSTR and
// WRTSTR2 and measured with GETSTRLEN, at any position, clip columns, gap and
// line length, into a target that covers exactly one heap block.
#include <vector>

#include "fuzz_support.h"
#include "quorvan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvan;
    fuzz::startOnce();
    fuzz::target();
    fuzz::InputReader in(data, size);

    // The font block holds what its header says it holds, as a client's would.
    std::vector<uint8_t> font(240);
    for (uint8_t& b : font) b = in.byte();
    font.resize(240 + size_t{224} * font[15]);
    for (size_t i = 240; i < font.size(); ++i) font[i] = in.byte();
    state().fontCount = 0;
    REGISTERFONT(font.data());

    LibraryState& s = state();
    s.bytesPerLine = static_cast<uint16_t>(in.int16());
    s.clipX1 = in.int16();
    s.clipX2 = in.int16();
    SETFCOL(in.byte(), in.byte(), in.byte());
    SETFONTMODE(in.byte());
    if (in.byte() & 1) SETFONT(in.byte());
    while (in.remaining() > 0) {
        int16_t x = in.int16();
        int16_t y = in.int16();
        uint8_t mode = in.byte();
        std::vector<uint8_t> text(1 + in.byte());
        text[0] = static_cast<uint8_t>(text.size() - 1);
        for (size_t i = 1; i < text.size(); ++i) text[i] = in.byte();
        if (mode & 1) WRTSTR(x, y, text.data());
        else WRTSTR2(x, y, text.data());
        GETSTRLEN(text.data());
    }
    return 0;
}
