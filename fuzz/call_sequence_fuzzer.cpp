// Fuzzes call sequences through the public interface alone (quorvan.h and
// quorvan/machine.h), as a careless or hostile client would make them: every
// entry point, arguments mostly near the screen and now and then any 16-bit
// value, drawing into video memory or into client buffers of the sizes the
// input chooses, fonts from files and from memory with hostile headers, and
// cursor, palette, virtual-screen, firmware, DPMI and port calls in between.
//
// Every block the library reads or writes is a heap block of exactly the
// size the interface says the call uses (4 + width x height for an image,
// 240 + 224 x bytes-per-glyph for a font, 1 + length for a string), so
// AddressSanitizer sees any byte outside it. Blocks the library keeps a
// pointer to (fonts, the cursor sprite, selector memory) live until the
// machine is built afresh for the next input.
//
// Left out: what ends the program by its contract (an eleventh font, a font
// file that is missing, GETVBEVER without VBE, Ctrl-Break), since the fuzzer
// would end with it.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <string>
#include <vector>

#include "fuzz_input.h"
#include "quorvan.h"
#include "quorvan/machine.h"

namespace {

using quorvan::fuzz::InputReader;

constexpr size_t kMaxBlock = size_t{1} << 21;  // no client block beyond 2 MB
constexpr int kMaxCalls = 400;

// A file for LOADFONT, one per fuzzing process, and the folder for pictures.
struct Files {
    std::string font;
    std::string picture;
    std::string recording;
    Files() {
        char pattern[] = "/tmp/qvfz_XXXXXX";
        int fd = mkstemp(pattern);
        if (fd >= 0) close(fd);
        font = pattern;
        picture = font + ".png";
        recording = font + ".gif";
    }
    ~Files() {
        std::remove(font.c_str());
        std::remove(picture.c_str());
        std::remove(recording.c_str());
    }
};

Files& files() {
    static Files f;
    return f;
}

class Session {
public:
    explicit Session(InputReader& in) : in_(in) {}

    void run() {
        start();
        for (int call = 0; call < kMaxCalls && in_.remaining() > 0; ++call) step();
        HIDECURS();
        qv_machine_record(nullptr);
        // A fresh machine lets go of every client block before they are
        // freed, so that each input ends with what it began with (libFuzzer
        // runs an input twice when it seems to leak).
        restart(config_);
        blocks_.clear();
        clientMemory_.clear();
    }

private:
    // ---- blocks -----------------------------------------------------------

    // A block of exactly `size` bytes that lives until the next input; its
    // bytes come from the input, the rest are a repeating pattern.
    uint8_t* keep(size_t size, bool fromInput = true) {
        blocks_.emplace_back(size, in_.byte());
        std::vector<uint8_t>& b = blocks_.back();
        for (size_t i = 0; fromInput && i < size && i < 64; ++i) b[i] = in_.byte();
        return b.data();
    }

    // An Image or Sprite block with header w x h, exactly as large as the
    // header says; null when that would be too large.
    uint8_t* imageBlock(int16_t w, int16_t h) {
        const size_t pixels = w > 0 && h > 0 ? size_t(w) * size_t(h) : 0;
        if (pixels > kMaxBlock) return nullptr;
        uint8_t* b = keep(4 + pixels);
        std::memcpy(b, &w, 2);
        std::memcpy(b + 2, &h, 2);
        const uint8_t zeros = in_.byte();  // how often a pixel is transparent
        for (size_t i = 0; i < pixels; ++i)
            if ((b[4 + i] & 0x0F) < (zeros & 0x0F)) b[4 + i] = 0;
        return b;
    }

    // A length-prefixed string of exactly 1 + length bytes.
    const uint8_t* text() {
        const uint8_t length = in_.chance(8) ? in_.byte() : in_.byte() % 24;
        uint8_t* s = keep(1u + length);
        s[0] = length;
        for (int i = 1; i <= length; ++i) s[i] = in_.byte();
        return s;
    }

    // A sprite block somewhere inside memory of `size` bytes at `memory`
    // (a client buffer or video memory), so that it may overlap what it is
    // drawn over; null when none fits.
    const uint8_t* blockInside(uint8_t* memory, size_t size) {
        if (!memory || size < 5) return nullptr;
        int16_t w = static_cast<int16_t>(1 + in_.byte() % 64), h = static_cast<int16_t>(1 + in_.byte() % 32);
        if (size_t(w) * size_t(h) + 4 > size) {
            w = 1;
            h = 1;
        }
        const size_t bytes = 4 + size_t(w) * size_t(h);
        uint8_t* at = memory + in_.dword() % (size - bytes + 1);
        std::memcpy(at, &w, 2);
        std::memcpy(at + 2, &h, 2);
        return at;
    }

    // ---- the machine and the screen ---------------------------------------

    void start() {
        QV_MACHINE_CONFIG config;
        qv_machine_default_config(&config);
        const uint8_t setup = in_.byte();
        static const uint16_t versions[] = {0x0102, 0x0200, 0x0300, 0x0200};
        const bool noVbe = (setup & 0x23) == 0x23 && (setup & 0x80) != 0;  // one input in sixteen
        static const uint8_t biosModes[] = {3, 0, 1, 2, 7, 0x13, 3, 3};
        config.vbe_version = noVbe ? 0 : versions[setup & 3];
        config.bios_mode = biosModes[(setup >> 2) & 7];
        config.video_memory_mb = 1 + ((setup >> 5) & 1);
        config.echo_console = 0;
        config.strict_dpmi = (setup >> 6) & 1;
        restart(config);
        blocks_.clear();
        selectors_.clear();
        clientMemory_.clear();
        fonts_ = 0;
        pictures_ = 0;
        pngs_ = 0;
        recordings_ = 0;
        windows_ = 0;
        // The transfer block of the firmware queries exists before any DPMI
        // call can use up conventional memory. Without VBE, GETVBEVER would
        // end the program: the firmware queries then find their block later.
        version_ = noVbe ? 0 : GETVBEVER();
        if (setup & 0x80) return;
        // Mostly the usual opening: a mode, its information, the screen size
        // and the mapping.
        static const uint16_t modes[] = {0x101, 0x100, 0x103, 0x105, 0x107, 0x101};
        const uint16_t mode = modes[in_.byte() % 6];
        SETVESAMODE(static_cast<uint16_t>(mode | 0x4000));
        QV_MODE_INFO* info = GETMODEINFO(mode);
        SETPARAMS(static_cast<int16_t>(info->x_resolution), static_cast<int16_t>(info->y_resolution));
        if (in_.chance(4)) SETVIRTUAL(in_.coordinate(), in_.coordinate(), in_.side());
        selectors_.push_back(CREATEVSEG());
    }

    void restart(const QV_MACHINE_CONFIG& config) {
        config_ = config;
        if (!qv_machine_restart(&config_)) std::abort();
    }

    uint16_t someSelector() {
        if (!selectors_.empty() && !in_.chance(8)) return selectors_[in_.byte() % selectors_.size()];
        return in_.word();
    }

    // A client buffer of input-chosen size behind a selector of its own.
    void clientSelector() {
        const uint8_t kind = in_.byte();
        size_t size = kind < 240 ? 1 + in_.word() % 8192 : 1 + in_.dword() % (kMaxBlock - 1);
        uint8_t* memory = keep(size, false);
        const uint16_t selector = qv_machine_client_selector(memory, static_cast<uint32_t>(size));
        if (selector) {
            selectors_.push_back(selector);
            clientMemory_.push_back({memory, size});
            if (kind & 1) SETVSEG(selector);
        }
    }

    // Memory a block may be placed in to overlap drawing: video memory or a
    // client buffer.
    std::pair<uint8_t*, size_t> someMemory() {
        if (!clientMemory_.empty() && in_.chance(2)) return clientMemory_[in_.byte() % clientMemory_.size()];
        uint32_t size = 0;
        uint8_t* video = qv_machine_video_memory(&size);
        return {video, size};
    }

    // ---- fonts --------------------------------------------------------------

    // A font image: the header from the input, mostly close to sane, the glyph
    // data as long as its header says.
    std::vector<uint8_t> fontImage() {
        std::vector<uint8_t> header(240);
        for (uint8_t& b : header) b = in_.byte();
        if (!in_.chance(4)) {
            header[0] %= 12;
            header[12] = static_cast<uint8_t>(4 + in_.byte() % 13);
            header[13] = static_cast<uint8_t>(1 + in_.byte() % 20);
            header[15] = static_cast<uint8_t>(header[13] * (header[12] / 4) + in_.byte() % 3);
            for (int i = 16; i < 240; ++i) header[i] %= 18;
            // Fixed-pitch fonts (8 columns apart, or as wide as the cell)
            // take the text paths of their own.
            if (in_.chance(3)) {
                const uint8_t pitch = in_.chance(2) ? 8 : header[12];
                for (int i = 16; i < 240; ++i) header[i] = pitch;
            }
        }
        std::vector<uint8_t> image(240 + size_t{224} * header[15]);
        std::memcpy(image.data(), header.data(), 240);
        const uint8_t seed = in_.byte();
        for (size_t i = 240; i < image.size(); ++i) image[i] = static_cast<uint8_t>(seed * i + (i >> 3));
        return image;
    }

    void addFont() {
        if (fonts_ >= 10) return;
        std::vector<uint8_t> image = fontImage();
        if (in_.chance(2)) {
            uint8_t* block = keep(image.size(), false);
            std::memcpy(block, image.data(), image.size());
            REGISTERFONT(block);
        } else {
            // A file that may end early or hold more.
            const size_t length = std::min(image.size(), size_t{in_.word()} * 4);
            std::FILE* f = std::fopen(files().font.c_str(), "wb");
            if (!f) return;
            if (length) std::fwrite(image.data(), 1, length, f);
            std::fclose(f);
            const std::string& path = files().font;
            std::vector<uint8_t> name(1 + path.size());
            name[0] = static_cast<uint8_t>(path.size());
            std::memcpy(name.data() + 1, path.data(), path.size());
            const int32_t position = in_.chance(4) ? static_cast<int32_t>(in_.dword() & 0x7FFFFFFF) : in_.byte() % 8;
            LOADFONT(name.data(), position);
        }
        ++fonts_;
    }

    // ---- palette ------------------------------------------------------------

    // 768 bytes of colours: a block of its own or one of the library's tables.
    const void* colors768() {
        if (in_.chance(3)) {
            QV_MAIN_ADDR_TABLE t;
            GETMAINADDR(&t);
            const QV_PALETTE_ENTRY* tables[] = {t.palette, t.user_palette, t.previous_palette};
            return tables[in_.byte() % 3];
        }
        return keep(768);
    }

    void setUserPalette() {
        const int16_t n = in_.chance(6) ? in_.int16() : static_cast<int16_t>(in_.byte() - 1);
        const int count = n + 1 < 0 ? 0 : (n + 1 > 256 ? 256 : n + 1);
        const size_t bytes = 3 * size_t(count);
        if (in_.chance(3)) {
            // From the library's three tables, which lie one after the other.
            QV_MAIN_ADDR_TABLE t;
            GETMAINADDR(&t);
            uint8_t* first = reinterpret_cast<uint8_t*>(t.palette);
            if (reinterpret_cast<uint8_t*>(t.previous_palette) == first + 1536) {
                SETUSERPAL(first + in_.word() % (2304 - bytes + 1), n);
                return;
            }
        }
        SETUSERPAL(keep(bytes ? bytes : 1), n);
    }

    void adjust() {
        const uint8_t kind = in_.byte() % 3;
        if (kind == 0) {
            QV_MAIN_ADDR_TABLE t;
            GETMAINADDR(&t);
            const uint32_t first = in_.byte();
            ADJUST(t.user_map + first, static_cast<int32_t>(in_.word() % (257 - first)));
        } else if (kind == 1) {
            auto [memory, size] = someMemory();
            if (!memory || size == 0) return;
            const size_t first = in_.dword() % size;
            ADJUST(memory + first, static_cast<int32_t>(in_.dword() % (size - first + 1)));
        } else {
            const int32_t count = in_.chance(8) ? static_cast<int32_t>(in_.dword()) : in_.word() % 4096;
            if (count > 0 && size_t(count) > kMaxBlock) return;
            ADJUST(keep(count > 0 ? size_t(count) : 1), count);
        }
    }

    // Writes through the pointers the library hands out, as clients may.
    void writeTables() {
        QV_MAIN_ADDR_TABLE t;
        GETMAINADDR(&t);
        const uint8_t which = in_.byte() % 5;
        const uint16_t at = in_.word();
        const uint8_t value = in_.byte();
        switch (which) {
            case 0: reinterpret_cast<uint8_t*>(t.palette)[at % 768] = value; break;
            case 1: reinterpret_cast<uint8_t*>(t.user_palette)[at % 768] = value; break;
            case 2: reinterpret_cast<uint8_t*>(t.previous_palette)[at % 768] = value; break;
            case 3: t.color_cube[at % 4096] = value; break;
            default: t.user_map[at % 256] = value; break;
        }
    }

    // ---- the emulated PC's own interface ------------------------------------

    void interrupt() {
        static const int served[] = {0x10, 0x16, 0x31, 0x33};
        const int vector = in_.chance(32) ? in_.byte() : served[in_.byte() % 4];
        QV_REGS r;
        std::memset(&r, 0, sizeof r);
        r.x.eax = in_.chance(4) ? in_.dword() : in_.word();
        if (vector == 0x10 && in_.chance(2)) r.x.eax = 0x4F00u | (in_.byte() % 12);
        if (vector == 0x31 && in_.chance(2)) {
            static const uint16_t functions[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0008,
                                                 0x0100, 0x0101, 0x0300, 0x0400, 0x0800, 0x0900, 0x0901};
            r.x.eax = functions[in_.byte() % 14];
        }
        r.x.ebx = in_.chance(4) ? in_.dword() : in_.word();
        r.x.ecx = in_.chance(4) ? in_.dword() : in_.word();
        r.x.edx = in_.chance(4) ? in_.dword() : in_.word();
        r.x.esi = in_.word();
        r.x.edi = in_.chance(4) ? in_.dword() : in_.word();
        r.x.es = in_.chance(2) ? someSelector() : in_.word();
        // DPMI calls on the selectors drawing goes through: new bases and
        // limits under the library's feet.
        if (vector == 0x31 && in_.chance(2)) r.x.ebx = someSelector();
        r.x.ds = in_.word();
        // A key read waits for a key only with a window; headless it returns.
        qv_machine_int86(vector, &r);
        if (vector == 0x31 && (r.x.eax & 0xFFFF) != 0 && !r.x.cflag) {
            // A selector DPMI 0000h allocated, to draw through later.
            if ((in_.byte() & 3) == 0) selectors_.push_back(static_cast<uint16_t>(r.x.eax));
        }
    }

    // Takes conventional memory as long as DPMI gives any, in blocks of an
    // input-chosen size, so that the firmware queries find none.
    void exhaustConventionalMemory() {
        const uint16_t paragraphs = static_cast<uint16_t>(1 + in_.word() % 0x2000);
        for (int i = 0; i < 64; ++i) {
            QV_REGS r;
            std::memset(&r, 0, sizeof r);
            r.x.eax = 0x0100;
            r.x.ebx = paragraphs;
            qv_machine_int86(0x31, &r);
            if (r.x.cflag) {
                if ((r.x.ebx & 0xFFFF) == 0) return;
                r.x.eax = 0x0100;  // the largest block left
                qv_machine_int86(0x31, &r);
                if (r.x.cflag) return;
            }
        }
    }

    void port() {
        static const uint16_t vga[] = {0x3C0, 0x3C1, 0x3C6, 0x3C7, 0x3C8, 0x3C9, 0x3D4, 0x3D5, 0x3DA};
        const uint16_t p = in_.chance(32) ? in_.word() : vga[in_.byte() % 9];
        if (in_.chance(3)) {
            qv_machine_inp(p);
        } else {
            const uint8_t times = 1 + in_.byte() % 8;
            for (int i = 0; i < times; ++i) qv_machine_outp(p, in_.byte());
        }
    }

    void linear() {
        const uint32_t address = in_.chance(2) ? in_.dword() % 0x110000 : in_.dword();
        const uint32_t size = in_.chance(4) ? in_.dword() : in_.word() % 512;
        uint8_t* p = static_cast<uint8_t*>(qv_machine_linear(address, size));
        // What it hands out is the client's to write, all of it.
        if (p) std::memset(p, in_.byte(), size < (1u << 20) ? size : (1u << 20));
    }

    // Slow to make (every pixel): twice per input at most.
    void picture() {
        if (pictures_++ >= 2) return;
        uint16_t w = 0, h = 0;
        qv_machine_picture(nullptr, 0, &w, &h);
        const size_t bytes = size_t(w) * h * 3;
        const bool small = in_.chance(4);
        std::vector<uint8_t> rgb(small && bytes ? bytes - 1 : bytes + 1);
        qv_machine_picture(rgb.data(), small && bytes ? bytes - 1 : bytes, &w, &h);
    }

    void machineQuery() {
        switch (in_.byte() % 14) {
            case 0: {
                uint8_t rgb[3];
                qv_machine_dac_entry(in_.byte(), rgb);
                break;
            }
            case 1: qv_machine_crtc_register(in_.byte()); break;
            case 2: {
                QV_DISPLAY_STATE d;
                qv_machine_display(&d);
                break;
            }
            case 3: {
                uint8_t c, a;
                qv_machine_text_cell(in_.int16(), in_.int16(), in_.chance(2) ? &c : nullptr,
                                     in_.chance(2) ? &a : nullptr);
                break;
            }
            case 4: {
                int row, column;
                qv_machine_text_cursor(&row, &column);
                break;
            }
            case 5: {
                const size_t capacity = in_.byte();
                std::vector<uint8_t> out(capacity ? capacity : 1);
                qv_machine_console_output(capacity ? out.data() : nullptr, capacity);
                break;
            }
            case 6: qv_machine_push_key(in_.word()); break;
            case 7: qv_machine_keyboard_empty(); break;
            case 8: {
                uint32_t base, limit;
                qv_machine_selector_info(someSelector(), in_.chance(2) ? &base : nullptr,
                                         in_.chance(2) ? &limit : nullptr);
                break;
            }
            case 9: {
                // Everything a selector resolves to is the client's to write.
                const uint16_t selector = someSelector();
                const uint32_t size = qv_machine_selector_size(selector);
                uint32_t base = 0;
                if (size && qv_machine_selector_info(selector, &base, nullptr)) {
                    uint8_t* p = static_cast<uint8_t*>(qv_machine_linear(base, size));
                    if (p) std::memset(p, in_.byte(), size);
                }
                break;
            }
            case 10: {
                QV_MACHINE_CONFIG c;
                qv_machine_get_config(&c);
                break;
            }
            case 11: {
                // Video memory is the client's to write, all of it.
                uint32_t size = 0;
                uint8_t* video = qv_machine_video_memory(&size);
                if (!video || size == 0) break;
                const uint32_t at = in_.dword() % size;
                std::memset(video + at, in_.byte(), std::min<uint32_t>(size - at, 1 + in_.word()));
                break;
            }
            case 12: qv_machine_retrace_count(); break;
            default: {
                int key = in_.word() & 0x1FF;
                // Ctrl-Break would end the program at the next console output.
                if (key == 0x45 || key == 0x46 || key == 0x145 || key == 0x146) key = 0x1E;
                if (in_.chance(2)) qv_machine_key_event(static_cast<uint16_t>(key), in_.byte() & 1);
                else qv_machine_mouse_event(in_.int16(), in_.int16(), in_.byte());
                break;
            }
        }
    }

    void frame() {
        switch (in_.byte() % 9) {
            case 0: qv_module_name(); break;
            case 1: qv_module_description(); break;
            case 2: qv_entry_by_ordinal(in_.word()); break;
            case 3: qv_export_count(); break;
            case 4: {
                uint16_t ordinal;
                const char* name;
                qv_export_at(in_.int16(), &ordinal, &name);
                break;
            }
            case 5: WEP(in_.int16()); break;
            case 6: qv_machine_wait_retrace(); break;
            case 7:
                // Fails at once: the fuzzer has no display.
                if (windows_++ == 0 && in_.chance(8)) qv_machine_open_window();
                break;
            default: {
                QV_MACHINE_CONFIG c;
                if (in_.chance(2)) qv_machine_default_config(&c);
                else qv_machine_config_from_env(&c);
                break;
            }
        }
    }

    // ---- one call -------------------------------------------------------------

    void step() {
        const uint8_t op = in_.byte();
        switch (op % 64) {
            // Mode set-up and the video selector.
            case 0: SETVESAMODE(in_.chance(4) ? in_.word() : static_cast<uint16_t>(0x4100 | (in_.byte() % 8))); break;
            case 1: SETMODE(in_.byte()); break;
            case 2: GETMODE(); break;
            case 3: {
                QV_MODE_INFO* info = GETMODEINFO(in_.chance(4) ? in_.word() : static_cast<uint16_t>(0x100 | (in_.byte() % 8)));
                if (info && in_.chance(2)) info->bytes_per_scan_line ^= in_.word();  // the client may write it
                break;
            }
            case 4: SETPARAMS(in_.coordinate(), in_.coordinate()); break;
            case 5: SETVIRTUAL(in_.coordinate(), in_.coordinate(), in_.side()); break;
            case 6: selectors_.push_back(CREATEVSEG()); break;
            case 7: SCROLLTO(in_.coordinate(), in_.coordinate()); break;
            case 8: STATUSLINE(in_.byte()); break;
            case 9: SETVSEG(someSelector()); break;
            case 10: GETVSEG(); break;
            case 11: clientSelector(); break;
            case 12:
                if (version_ && in_.chance(2)) GETVBEVER();
                else if (in_.chance(4)) exhaustConventionalMemory();
                break;
            // Drawing.
            case 13: SETCOL(in_.byte()); break;
            case 14: SETFON(in_.byte()); break;
            case 15: CLEAR(); break;
            case 16: PUTP(in_.coordinate(), in_.coordinate()); break;
            case 17: HLINE(in_.coordinate(), in_.coordinate(), in_.coordinate()); break;
            case 18: VLINE(in_.coordinate(), in_.coordinate(), in_.coordinate()); break;
            case 19: RECT(in_.coordinate(), in_.coordinate(), in_.coordinate(), in_.coordinate()); break;
            case 20: BAR(in_.coordinate(), in_.coordinate(), in_.coordinate(), in_.coordinate()); break;
            case 21: SETCLIP(in_.coordinate(), in_.coordinate(), in_.coordinate(), in_.coordinate()); break;
            case 22:
            case 23: {
                const int16_t x = in_.coordinate(), y = in_.coordinate();
                const uint8_t* block = imageBlock(in_.side(), in_.side());
                if (!block) break;
                if (op % 64 == 22) PUTIMAGE(x, y, block);
                else PUTSPR(x, y, block);
                break;
            }
            case 24: {
                // The buffer is exactly what the corners ask for.
                const int16_t x1 = in_.coordinate(), y1 = in_.coordinate();
                const int16_t x2 = in_.chance(4) ? in_.coordinate() : static_cast<int16_t>(x1 + in_.side() - 1);
                const int16_t y2 = in_.chance(4) ? in_.coordinate() : static_cast<int16_t>(y1 + in_.side() - 1);
                const int32_t w = int32_t{x2} - x1 + 1, h = int32_t{y2} - y1 + 1;
                const bool pixels = w >= 1 && w <= 32767 && h >= 1 && h <= 32767;
                const size_t bytes = 4 + (pixels ? size_t(w) * size_t(h) : 0);
                if (bytes > kMaxBlock) break;
                uint8_t* buffer = keep(bytes, false);
                GETIMAGE(x1, y1, x2, y2, buffer);
                int16_t header[2];
                std::memcpy(header, buffer, 4);
                if (pixels ? (header[0] != w || header[1] != h) : (header[0] >= 1 && header[1] >= 1)) std::abort();
                break;
            }
            case 25: {
                // A block that lies in the memory it is drawn into.
                auto [memory, size] = someMemory();
                const uint8_t* block = blockInside(memory, size);
                if (!block) break;
                const int16_t x = in_.coordinate(), y = in_.coordinate();
                const uint8_t how = in_.byte() % 3;
                int16_t w, h;
                std::memcpy(&w, block, 2);
                std::memcpy(&h, block + 2, 2);
                if (how == 0) PUTSPR(x, y, block);
                else if (how == 1) PUTIMAGE(x, y, block);
                else GETIMAGE(x, y, static_cast<int16_t>(x + w - 1), static_cast<int16_t>(y + h - 1),
                              const_cast<uint8_t*>(block));
                break;
            }
            // Fonts and text.
            case 26: addFont(); break;
            case 27: SETFONT(in_.chance(4) ? in_.byte() : static_cast<uint8_t>(in_.byte() % 12)); break;
            case 28: GETFONTNUM(text()); break;
            case 29: SETFCOL(in_.byte(), in_.byte(), in_.byte()); break;
            case 30: SETFONTMODE(in_.chance(4) ? in_.byte() : static_cast<uint8_t>(in_.byte() % 3)); break;
            case 31:
            case 32: {
                const int16_t x = in_.coordinate(), y = in_.coordinate();
                const uint8_t* s = text();
                if (op % 64 == 31) WRTSTR(x, y, s);
                else WRTSTR2(x, y, s);
                break;
            }
            case 33: GETSTRLEN(text()); break;
            // The cursor.
            case 34:
            case 35: {
                const int8_t hx = static_cast<int8_t>(in_.byte()), hy = static_cast<int8_t>(in_.byte());
                const uint8_t* sprite = in_.chance(8) ? nullptr : imageBlock(in_.side(), in_.side());
                if (!sprite) break;
                if (op % 64 == 34) SETCURSOR(hx, hy, sprite);
                else CHANGECURS(hx, hy, sprite);
                break;
            }
            case 36: SHOWCURS(); break;
            case 37: HIDECURS(); break;
            case 38: MOVECURS(in_.coordinate(), in_.coordinate()); break;
            case 39: OFSCURS(in_.coordinate(), in_.coordinate()); break;
            case 40: SETCURSWIN(in_.coordinate(), in_.coordinate(), in_.coordinate(), in_.coordinate()); break;
            case 41: GETCURSX(); GETCURSY(); break;
            // Palette and colour.
            case 42: SETRGBREG(in_.byte(), in_.byte(), in_.byte(), in_.byte(), in_.byte()); break;
            case 43: SETPALETTE(colors768(), in_.byte() & 1); break;
            case 44: GETPALETTE(); break;
            case 45: setUserPalette(); break;
            case 46: writeTables(); break;
            case 47: CALCPAL(); break;
            case 48: ADJUSTBAR(in_.coordinate(), in_.coordinate(), in_.coordinate(), in_.coordinate()); break;
            case 49: USERCOL(in_.byte()); break;
            case 50: adjust(); break;
            case 51: CALCRGBPAL(in_.chance(4) ? in_.byte() : static_cast<uint8_t>(in_.byte() % 4)); break;
            case 52: RGBCOL(in_.byte(), in_.byte(), in_.byte()); break;
            // The emulated PC.
            case 53:
            case 54: interrupt(); break;
            case 55:
            case 56: port(); break;
            case 57: linear(); break;
            case 58: picture(); break;
            case 59:
            case 60: machineQuery(); break;
            case 61: frame(); break;
            case 62:
                // A picture file now and then: slow, so once per input.
                if (pngs_++ == 0 && in_.chance(16)) qv_machine_save_png(files().picture.c_str());
                break;
            default:
                // A recording now and then (a frame at every retrace that
                // changed the picture), completed at once or by the end.
                if (in_.chance(2) && recordings_++ == 0 && in_.chance(8)) qv_machine_record(files().recording.c_str());
                else if (in_.chance(2)) qv_machine_record(nullptr);
                else clientSelector();
                break;
        }
    }

    InputReader& in_;
    QV_MACHINE_CONFIG config_{};
    std::list<std::vector<uint8_t>> blocks_;
    std::vector<uint16_t> selectors_;
    std::vector<std::pair<uint8_t*, size_t>> clientMemory_;
    int fonts_ = 0;
    int pictures_ = 0;
    int pngs_ = 0;
    int recordings_ = 0;
    int windows_ = 0;
    uint16_t version_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No window can open: the fuzzer runs headless whatever the environment.
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("QUORVAN_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    files();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    Session session(in);
    session.run();
    return 0;
}
