// Fuzzes the drawing routines, the palette recolouring and the cursor: every
// call with coordinates, sizes, line length and clip rectangle from the input,
// into a target that covers exactly one heap block. Image and sprite blocks
// hold what their headers say, as a client's would.
#include <vector>

#include "fuzz_support.h"
#include "quorvan.h"

namespace {

// A block of width x height pixels from the input, its header as given.
std::vector<uint8_t> block(quorvan::fuzz::InputReader& in) {
    int16_t width = static_cast<int16_t>(in.byte() % 80 - 8);
    int16_t height = static_cast<int16_t>(in.byte() % 80 - 8);
    size_t pixels = width > 0 && height > 0 ? size_t(width) * size_t(height) : 0;
    std::vector<uint8_t> b(4 + pixels);
    b[0] = static_cast<uint8_t>(width);
    b[1] = static_cast<uint8_t>(width >> 8);
    b[2] = static_cast<uint8_t>(height);
    b[3] = static_cast<uint8_t>(height >> 8);
    for (size_t i = 4; i < b.size(); ++i) b[i] = in.byte();
    return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace quorvan;
    fuzz::startOnce();
    fuzz::target();
    fuzz::InputReader in(data, size);
    LibraryState& s = state();
    s.bytesPerLine = static_cast<uint16_t>(in.int16());
    s.videoSize = static_cast<uint32_t>(in.int16()) << (in.byte() & 15);
    s.logicalWidth = in.int16();
    s.logicalHeight = in.int16();
    SETCLIP(in.int16(), in.int16(), in.int16(), in.int16());
    std::vector<uint8_t> sprite = block(in);
    s.cursorVisible = 0;
    SETCURSOR(static_cast<int8_t>(in.byte()), static_cast<int8_t>(in.byte()), sprite.data());
    std::vector<uint8_t> buffer;
    while (in.remaining() > 0) {
        uint8_t op = in.byte();
        int16_t a = in.int16(), b = in.int16(), c = in.int16(), d = in.int16();
        SETCOL(in.byte());
        switch (op % 14) {
            case 0: CLEAR(); break;
            case 1: PUTP(a, b); break;
            case 2: HLINE(a, b, c); break;
            case 3: VLINE(a, b, c); break;
            case 4: RECT(a, b, c, d); break;
            case 5: BAR(a, b, c, d); break;
            case 6: {
                std::vector<uint8_t> image = block(in);
                if (op & 0x80) PUTSPR(a, b, image.data());
                else PUTIMAGE(a, b, image.data());
                break;
            }
            case 7: {
                // The buffer GETIMAGE fills is as large as the rectangle asks.
                int32_t w = int32_t{static_cast<int16_t>(c % 64)} - a % 64 + 1;
                int32_t h = int32_t{static_cast<int16_t>(d % 64)} - b % 64 + 1;
                buffer.assign(4 + (w > 0 && h > 0 ? size_t(w) * size_t(h) : 0), 0);
                GETIMAGE(static_cast<int16_t>(a % 64), static_cast<int16_t>(b % 64), static_cast<int16_t>(c % 64),
                         static_cast<int16_t>(d % 64), buffer.data());
                break;
            }
            case 8: ADJUSTBAR(a, b, c, d); break;
            case 9: SHOWCURS(); break;
            case 10: HIDECURS(); break;
            case 11: MOVECURS(a, b); break;
            case 12: SETCURSWIN(a, b, c, d); break;
            case 13: OFSCURS(a, b); break;
        }
    }
    HIDECURS();
    return 0;
}
