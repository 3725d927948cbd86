// Fuzzes the emulated PC's firmware and hardware as a DOS program reaches
// them, through the public interface alone (quorvan/machine.h; from inside
// it takes only the firmware's list of VBE functions): random register
// values into the video BIOS (every VBE function and beyond, AH = 00h
// and 0Fh, anything else), into the DPMI services of interrupt 31h (0300h
// with a real-mode call structure of its own), and random traffic on the
// VGA ports, with the monitor picture taken in between.
//
// What it checks besides the sanitizers:
// - the firmware writes only where a call asks it to: canary bytes around
//   every buffer given as ES:DI keep their values, and everything a selector
//   or a linear address resolves to is host memory the client may write;
// - VBE answers as the VBE text says: AL = 4Fh for a function offered, then
//   AH 00h success, 01h failed, 02h not supported by the hardware, 03h
//   invalid in the current mode; a function not offered leaves AX as it was;
//   without VBE firmware every 4Fh call leaves AX as it was;
// - bad input fails: 4F01h and 4F02h for a mode that the controller's mode
//   list does not name, 4F02h with a linear frame buffer before VBE 2.0,
//   4F05h-4F07h outside a VBE mode, 4F09h past entry 255; a set mode or a
//   4F04h restore that did not succeed leaves the display as it was, and a
//   state 4F04h saved restores (changed here and there, it is taken or
//   refused whole); every buffer is written within the size the call has;
// - AH = 0Fh answers from the BIOS data area, the DAC reads back what was
//   written at its width (6 or 8 bits);
// - DPMI failures set carry with an error code: DOS codes for 0100h/0101h,
//   8000h and above for the rest.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "platform/emulated/video_bios.h"
#include "quorvan/machine.h"

namespace {

using quorvan::fuzz::InputReader;

// AL of one of the firmware's VBE functions, picked by `byte`.
uint8_t vbeFunction(uint8_t byte) {
    const auto functions = quorvan::emulated::VideoBios::vbeFunctions();
    return functions[byte % functions.size()].number;
}

constexpr uint8_t kCanary = 0xC3;
constexpr uint32_t kCanaryBytes = 64;

[[noreturn]] void fault(const char* what, uint32_t a = 0, uint32_t b = 0) {
    std::fprintf(stderr, "firmware_fuzzer: %s (%08X, %08X)\n", what, a, b);
    std::abort();
}

// A block of conventional memory from DPMI 0100h.
struct DosBlock {
    uint16_t segment = 0, selector = 0;
    uint32_t bytes = 0;
};

class Session {
public:
    explicit Session(InputReader& in) : in_(in) {}

    void run() {
        start();
        for (int call = 0; call < 300 && in_.remaining() > 0; ++call) step();
        // A fresh machine lets go of the client memory before it is freed,
        // so that each input ends with what it began with.
        qv_machine_restart(&config_);
        clients_.clear();
    }

private:
    void start() {
        QV_MACHINE_CONFIG config;
        qv_machine_default_config(&config);
        const uint8_t setup = in_.byte();
        static const uint16_t versions[] = {0x0200, 0x0102, 0x0300, 0x0000};
        static const uint8_t biosModes[] = {3, 0, 1, 2, 7, 0x13, 3, 3};
        config.vbe_version = versions[setup & 3];
        config.bios_mode = biosModes[(setup >> 2) & 7];
        config.video_memory_mb = 1u + ((setup >> 5) & 3) / 3;  // mostly 1 MiB: each input builds a machine
        config.echo_console = 0;
        config.strict_dpmi = setup >> 7;
        if (!qv_machine_restart(&config)) fault("restart refused");
        config_ = config;
        vbe_ = config.vbe_version;
        blocks_.clear();
        clients_.clear();
        modes_.clear();
        pictures_ = 0;
        // Two blocks of conventional memory for the firmware's buffers.
        for (int i = 0; i < 2; ++i) allocateDos(64);
        readModeList();
    }

    uint8_t* linear(uint32_t address, uint32_t size) { return static_cast<uint8_t*>(qv_machine_linear(address, size)); }

    void allocateDos(uint16_t paragraphs) {
        QV_REGS r{};
        r.x.eax = 0x0100;
        r.x.ebx = paragraphs;
        qv_machine_int86(0x31, &r);
        if (r.x.cflag) return;
        blocks_.push_back({static_cast<uint16_t>(r.x.eax), static_cast<uint16_t>(r.x.edx), uint32_t{paragraphs} * 16});
    }

    // The modes the controller information names, from 4F00h.
    void readModeList() {
        if (vbe_ == 0 || blocks_.empty()) return;
        QV_REGS r{};
        r.x.eax = 0x4F00;
        r.x.es = blocks_[0].segment;
        r.x.edi = 0;
        qv_machine_int86(0x10, &r);
        if ((r.x.eax & 0xFFFF) != 0x004F) fault("4F00h into a block of its own failed", r.x.eax);
        const uint8_t* info = linear(uint32_t{blocks_[0].segment} << 4, 256);
        if (!info || std::memcmp(info, "VESA", 4) != 0) fault("4F00h wrote no VESA signature");
        uint16_t version;
        std::memcpy(&version, info + 4, 2);
        if (version != vbe_) fault("4F00h reports another version", version, vbe_);
        uint32_t list;
        std::memcpy(&list, info + 14, 4);
        const uint32_t at = ((list >> 16) << 4) + (list & 0xFFFF);
        for (uint32_t i = 0; i < 256; ++i) {
            const uint8_t* entry = linear(at + 2 * i, 2);
            if (!entry) fault("mode list runs out of memory", at);
            uint16_t mode;
            std::memcpy(&mode, entry, 2);
            if (mode == 0xFFFF) return;
            modes_.push_back(mode);
        }
        fault("mode list without an end", at);
    }

    bool listed(uint16_t mode) const {
        for (uint16_t m : modes_)
            if (m == (mode & 0x1FF)) return true;
        return false;
    }

    QV_DISPLAY_STATE display() {
        QV_DISPLAY_STATE d;
        std::memset(&d, 0, sizeof d);
        qv_machine_display(&d);
        return d;
    }

    static bool sameDisplay(const QV_DISPLAY_STATE& a, const QV_DISPLAY_STATE& b) {
        return a.graphics == b.graphics && a.bios_mode == b.bios_mode && a.vbe_mode == b.vbe_mode &&
               a.width == b.width && a.height == b.height && a.bytes_per_line == b.bytes_per_line &&
               a.start_x == b.start_x && a.start_y == b.start_y && a.line_compare == b.line_compare;
    }

    // ---- the video BIOS ------------------------------------------------------

    // ES:DI for a firmware buffer: mostly inside a block, with canaries
    // around the bytes the call may write; now and then anywhere.
    struct Target {
        uint16_t segment, offset;
        uint8_t* canaryBefore = nullptr;
        uint8_t* canaryAfter = nullptr;
    };

    Target target(uint32_t writes) {
        Target t{in_.word(), in_.word()};
        if (blocks_.empty() || in_.chance(8)) return t;
        const DosBlock& b = blocks_[in_.byte() % blocks_.size()];
        if (b.bytes < writes + 2 * kCanaryBytes) return t;
        const uint32_t room = b.bytes - writes - 2 * kCanaryBytes;
        const uint32_t offset = kCanaryBytes + in_.word() % (room + 1);
        t.segment = b.segment;
        t.offset = static_cast<uint16_t>(offset);
        uint8_t* base = linear(uint32_t{b.segment} << 4, b.bytes);
        if (!base) fault("a DPMI block has no memory", b.segment);
        t.canaryBefore = base + offset - kCanaryBytes;
        t.canaryAfter = base + offset + writes;
        std::memset(t.canaryBefore, kCanary, kCanaryBytes);
        std::memset(t.canaryAfter, kCanary, kCanaryBytes);
        // What the call may write starts from something other than the answer.
        std::memset(base + offset, in_.byte(), writes);
        return t;
    }

    static void checkCanaries(const Target& t, uint16_t function) {
        for (uint32_t i = 0; t.canaryBefore && i < kCanaryBytes; ++i)
            if (t.canaryBefore[i] != kCanary || t.canaryAfter[i] != kCanary)
                fault("the firmware wrote beside its buffer", function, i);
    }

    // The DAC's width in bits: 4F08h says, without VBE it is 6.
    int dacWidth() {
        if (vbe_ == 0) return 6;
        QV_REGS r;
        std::memset(&r, 0, sizeof r);
        r.x.eax = 0x4F08;
        r.x.ebx = 0x0001;
        qv_machine_int86(0x10, &r);
        if ((r.x.eax & 0xFFFF) != 0x004F) fault("4F08h get failed", r.x.eax);
        return static_cast<int>((r.x.ebx >> 8) & 0xFF);
    }

    // Buffer bytes 4F04h needs for the states of CX, from its own answer.
    uint32_t stateBytes(uint32_t cx) {
        QV_REGS r;
        std::memset(&r, 0, sizeof r);
        r.x.eax = 0x4F04;
        r.x.ecx = cx;
        qv_machine_int86(0x10, &r);
        if ((r.x.eax & 0xFFFF) != 0x004F) return 0;
        return (r.x.ebx & 0xFFFF) * 64u;
    }

    void vbe() {
        uint8_t function = in_.byte();
        if (function < 240) function = vbeFunction(function);  // the firmware's functions mostly
        QV_REGS r;
        std::memset(&r, 0, sizeof r);
        r.x.eax = 0x4F00u | function | (in_.chance(4) ? in_.dword() & 0xFFFF0000u : 0);
        r.x.ebx = in_.chance(2) ? in_.byte() : in_.dword();
        uint16_t mode = in_.chance(2) && !modes_.empty() ? modes_[in_.byte() % modes_.size()] : in_.word();
        if (in_.chance(2)) mode = static_cast<uint16_t>(mode | (in_.byte() & 0xC0) << 8);
        r.x.ecx = in_.chance(2) ? in_.word() : in_.dword();
        r.x.edx = in_.chance(2) ? in_.word() : in_.dword();
        // Registers of the function's own kind, mostly.
        uint32_t writes = 256;
        bool restoreAfter = false;
        switch (function) {
            case 0x00: writes = 512; break;
            case 0x01: r.x.ecx = mode; break;
            case 0x02: r.x.ebx = mode; break;
            case 0x04:
                if (!in_.chance(4)) {
                    r.x.ecx = in_.byte() & 0x0F;
                    r.x.edx = in_.byte() % 3;
                    writes = vbe_ ? stateBytes(r.x.ecx) : 1024;
                    if (writes == 0) writes = 1024;
                    restoreAfter = (r.x.edx & 0xFF) == 1 && in_.chance(2);
                } else {
                    writes = 1024;
                }
                break;
            case 0x05:
                if (!in_.chance(4)) {
                    r.x.ebx = (in_.byte() & 1u) << 8 | (in_.chance(8) ? 1u : 0u);
                    r.x.edx = in_.byte() % 40;
                }
                break;
            case 0x06:
                if (!in_.chance(4)) {
                    r.x.ebx = in_.byte() % 5;
                    r.x.ecx = in_.word() % 5000;
                }
                break;
            case 0x07:
                if (!in_.chance(4)) {
                    static const uint8_t subs[] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x80, 0x82, 0x05};
                    r.x.ebx = subs[in_.byte() % 8];
                    r.x.ecx = in_.word() % 2048;
                    r.x.edx = in_.word() % 4096;
                }
                break;
            case 0x08:
                if (!in_.chance(4)) r.x.ebx = uint32_t{in_.byte() % 10u} << 8 | (in_.byte() % 3);
                break;
            case 0x09:
                if (!in_.chance(4)) {
                    static const uint8_t subs[] = {0x00, 0x01, 0x80, 0x02, 0x03, 0x7F};
                    r.x.ebx = subs[in_.byte() % 6];
                    r.x.ecx = in_.word() % 300;
                    r.x.edx = in_.word() % 300;
                }
                writes = 1024;
                break;
            default: break;
        }
        const Target t = target(writes);
        r.x.es = t.segment;
        r.x.edi = t.offset;
        if (function == 0x04) r.x.ebx = (r.x.ebx & 0xFFFF0000u) | t.offset;  // 4F04h takes ES:BX
        if (function == 0x00 && t.canaryBefore && in_.chance(2)) std::memcpy(linear((uint32_t{t.segment} << 4) + t.offset, 4), "VBE2", 4);
        const QV_DISPLAY_STATE before = display();
        const uint16_t ax = static_cast<uint16_t>(r.x.eax);
        const QV_REGS sent = r;
        qv_machine_int86(0x10, &r);
        const uint16_t answer = static_cast<uint16_t>(r.x.eax);
        checkCanaries(t, ax);

        if (vbe_ == 0) {
            if (answer != ax) fault("without VBE a 4Fh call changed AX", ax, answer);
            return;
        }
        if (answer == ax) return;  // not offered
        if ((answer & 0xFF) != 0x4F || (answer >> 8) > 3) fault("VBE status outside the VBE text", ax, answer);
        const bool ok = answer == 0x004F;
        const QV_DISPLAY_STATE after = display();
        switch (function) {
            case 0x01:
                if (ok && !listed(mode)) fault("4F01h described a mode the list does not name", mode);
                break;
            case 0x02: {
                const uint16_t number = mode & 0x1FF;
                if (number >= 0x100 && ok && !listed(number)) fault("4F02h set a mode the list does not name", mode);
                if (ok && (mode & 0x4000) && number >= 0x100 && vbe_ < 0x0200)
                    fault("4F02h set a linear frame buffer before VBE 2.0", mode);
                if (!ok && !sameDisplay(before, after)) fault("a failed 4F02h changed the display", mode);
                // The packed-pixel modes show as VBE modes, planar 102h as
                // the BIOS's planar modes.
                if (ok && number >= 0x100 &&
                    ((after.graphics != 2 && after.graphics != 3) || (after.vbe_mode & 0x1FF) != number))
                    fault("4F02h succeeded and shows another mode", mode, after.vbe_mode);
                break;
            }
            case 0x03:
                if (!ok) fault("4F03h failed");
                break;
            case 0x04:
                if (!ok && (sent.x.edx & 0xFF) == 2 && !sameDisplay(before, after))
                    fault("a failed 4F04h restore changed the display", sent.x.ecx);
                if (ok && restoreAfter) restoreState(sent, t);
                break;
            case 0x05:
            case 0x06:
            case 0x07:
                if (ok && before.graphics != 2) fault("4F05h-4F07h succeeded outside a VBE mode", ax);
                break;
            case 0x09:
                if (ok && (sent.x.edx & 0xFFFF) + (sent.x.ecx & 0xFFFF) > 256)
                    fault("4F09h took entries past 255", sent.x.edx, sent.x.ecx);
                break;
            default: break;
        }
    }

    // Restores a state just saved, its buffer changed here and there: the
    // BIOS takes it or refuses it whole, changing nothing.
    void restoreState(const QV_REGS& saved, const Target& t) {
        uint8_t* buffer = linear((uint32_t{t.segment} << 4) + t.offset, 64);
        const uint8_t changes = in_.byte() % 4;
        for (int i = 0; buffer && i < changes; ++i) {
            uint8_t* at = linear((uint32_t{t.segment} << 4) + t.offset + in_.word() % 1024, 1);
            if (at) *at = in_.byte();
        }
        QV_REGS r = saved;
        r.x.eax = 0x4F04;
        r.x.edx = 2;
        if (in_.chance(4)) r.x.ecx = in_.byte() & 0x0F;
        const QV_DISPLAY_STATE before = display();
        qv_machine_int86(0x10, &r);
        const uint16_t answer = static_cast<uint16_t>(r.x.eax);
        if (answer != 0x004F && answer != 0x014F) fault("4F04h restore answered outside its status", answer);
        if (answer == 0x014F && !sameDisplay(before, display())) fault("a refused 4F04h restore changed the display");
        if (changes == 0 && (r.x.ecx & 0x0F) == (saved.x.ecx & 0x0F) && answer != 0x004F)
            fault("4F04h refused the state it had just saved", saved.x.ecx);
        picture();
    }

    void biosCall() {
        QV_REGS r;
        std::memset(&r, 0, sizeof r);
        const uint8_t kind = in_.byte() % 3;
        const uint8_t ah = kind == 0 ? 0x00 : kind == 1 ? 0x0F : in_.byte();
        r.x.eax = (in_.chance(4) ? in_.dword() & 0xFFFF0000u : 0) | (uint32_t{ah} << 8) | in_.byte();
        r.x.ebx = in_.dword();
        r.x.ecx = in_.dword();
        r.x.edx = in_.dword();
        r.x.es = in_.word();
        r.x.edi = in_.dword();
        const QV_DISPLAY_STATE before = display();
        const uint8_t al = static_cast<uint8_t>(r.x.eax);
        qv_machine_int86(0x10, &r);
        const QV_DISPLAY_STATE after = display();
        if (ah == 0x00) {
            // The modes every VGA BIOS sets must be set; any other either is
            // set exactly or changes nothing.
            const uint8_t mode = al & 0x7F;
            const bool standard = mode <= 3 || mode == 7 || mode == 0x13;
            const bool set = after.graphics != 2 && after.bios_mode == mode;
            if (standard && !set) fault("AH=00h did not set its mode", al);
            if (!set && !sameDisplay(before, after)) fault("AH=00h changed the display without setting its mode", al);
        } else if (ah == 0x0F) {
            // AL the mode byte (bit 7 as the last set left it), AH the
            // columns, BH the active page, all from the BIOS data area.
            const uint8_t* bda = linear(0x400, 0x100);
            if ((r.x.eax & 0x7F) != (bda[0x49] & 0x7F) || ((r.x.eax >> 8) & 0xFF) != bda[0x4A] ||
                ((r.x.ebx >> 8) & 0xFF) != bda[0x62])
                fault("AH=0Fh answered other than the BIOS data area", r.x.eax, r.x.ebx);
        }
    }

    // ---- DPMI -------------------------------------------------------------------

    uint16_t someSelector() {
        if (in_.chance(3)) return in_.word();
        std::vector<uint16_t> known;
        for (const DosBlock& b : blocks_) known.push_back(b.selector);
        for (const auto& c : clients_) known.push_back(c.selector);
        if (known.empty()) return in_.word();
        return known[in_.byte() % known.size()];
    }

    void dpmi() {
        static const uint16_t functions[] = {0x0000, 0x0001, 0x0002, 0x0003, 0x0006, 0x0007, 0x0008,
                                             0x0100, 0x0101, 0x0300, 0x0400, 0x0800, 0x0900, 0x0901,
                                             0x0902, 0x0004, 0x0005};
        QV_REGS r;
        std::memset(&r, 0, sizeof r);
        const uint16_t function = in_.chance(16) ? in_.word() : functions[in_.byte() % 17];
        r.x.eax = function | (in_.chance(4) ? in_.dword() & 0xFFFF0000u : 0);
        r.x.ebx = in_.chance(2) ? someSelector() : in_.dword();
        r.x.ecx = in_.chance(2) ? in_.word() % 4 : in_.dword();
        r.x.edx = in_.chance(2) ? someSelector() : in_.dword();
        r.x.esi = in_.chance(2) ? in_.word() : in_.dword();
        r.x.edi = in_.chance(2) ? in_.word() % 512 : in_.dword();
        r.x.es = someSelector();
        if (function == 0x0100) r.x.ebx = in_.chance(2) ? in_.word() % 512 : in_.word();
        if (function == 0x0800) {
            r.x.ebx = in_.chance(2) ? 0xE000 : in_.word();
            r.x.ecx = in_.word();
        }
        if (function == 0x0300) realModeCall(r);
        qv_machine_int86(0x31, &r);
        const uint16_t ax = static_cast<uint16_t>(r.x.eax);
        if (r.x.cflag) {
            // The conventional-memory functions fail with DOS's error codes.
            const bool dos = function == 0x0100 || function == 0x0101 || function == 0x0102;
            if (dos ? (ax < 7 || ax > 9) : ax < 0x8000) fault("DPMI failure without an error code", function, ax);
        } else if (function == 0x0100) {
            blocks_.push_back({ax, static_cast<uint16_t>(r.x.edx), (r.x.ebx & 0xFFFF) * 16u});
        } else if (function == 0x0101) {
            for (size_t i = 0; i < blocks_.size(); ++i)
                if (blocks_[i].selector == static_cast<uint16_t>(r.x.edx)) blocks_.erase(blocks_.begin() + long(i));
        }
    }

    // 0300h: a real-mode call structure in a block or client memory, its
    // registers asking the video BIOS for anything.
    void realModeCall(QV_REGS& r) {
        r.x.ebx = in_.chance(8) ? in_.byte() : 0x10;
        if (clients_.empty() || in_.chance(2)) {
            clientMemory(64 + in_.byte());
        }
        Client& c = clients_[in_.byte() % clients_.size()];
        r.x.es = c.selector;
        r.x.edi = in_.chance(8) ? in_.dword() : in_.byte() % (c.bytes.size() + 8);
        if (uint64_t{r.x.edi} + 50 > c.bytes.size()) return;
        uint8_t* call = c.bytes.data() + r.x.edi;
        for (int i = 0; i < 50; ++i) call[i] = in_.byte();
        uint32_t eax = 0x4F00u | vbeFunction(in_.byte());
        if (in_.chance(2)) std::memcpy(call + 28, &eax, 4);  // EAX of the call
    }

    struct Client {
        std::vector<uint8_t> bytes;
        uint16_t selector;
    };

    void clientMemory(size_t size) {
        Client c{std::vector<uint8_t>(size), 0};
        c.selector = qv_machine_client_selector(c.bytes.data(), static_cast<uint32_t>(size));
        if (c.selector) clients_.push_back(std::move(c));
    }

    // ---- ports, pictures and memory ------------------------------------------------

    void ports() {
        static const uint16_t vga[] = {0x3C0, 0x3C1, 0x3C6, 0x3C7, 0x3C8, 0x3C9, 0x3D4, 0x3D5, 0x3DA, 0x3CC};
        const uint8_t count = 1 + in_.byte() % 16;
        for (int i = 0; i < count; ++i) {
            const uint16_t port = in_.chance(32) ? in_.word() : vga[in_.byte() % 10];
            if (in_.chance(3)) qv_machine_inp(port);
            else qv_machine_outp(port, in_.byte());
        }
        if (in_.chance(4)) {
            // The DAC gives back what was written, six bits of it.
            const uint8_t index = in_.byte();
            uint8_t rgb[3] = {in_.byte(), in_.byte(), in_.byte()};
            const uint8_t mask = dacWidth() == 8 ? 0xFF : 0x3F;
            qv_machine_outp(0x3C8, index);
            for (uint8_t v : rgb) qv_machine_outp(0x3C9, v);
            qv_machine_outp(0x3C7, index);
            for (uint8_t v : rgb)
                if (qv_machine_inp(0x3C9) != (v & mask)) fault("the DAC read back another value", index, v);
        }
    }

    // The picture of whatever state the machine is in: slow to make (every
    // pixel), so twice per input at most.
    void picture() {
        if (pictures_++ >= 2) return;
        uint16_t w = 0, h = 0;
        qv_machine_picture(nullptr, 0, &w, &h);
        std::vector<uint8_t> rgb(size_t(w) * h * 3);
        if (!rgb.empty() && !qv_machine_picture(rgb.data(), rgb.size(), &w, &h)) fault("no picture for its own size");
    }

    // Everything a selector or a linear range resolves to is the client's.
    void resolve() {
        const uint16_t selector = someSelector();
        const uint32_t size = qv_machine_selector_size(selector);
        uint32_t base = 0, limit = 0;
        if (!qv_machine_selector_info(selector, &base, &limit)) {
            if (size) fault("a selector without a descriptor resolves to memory", selector, size);
            return;
        }
        if (size > uint64_t{limit} + 1) fault("a selector resolves beyond its limit", selector, size);
        if (size) {
            uint8_t* p = linear(base, size);
            if (!p) fault("a selector's memory has no linear address", selector, base);
            std::memset(p, in_.byte(), size);
        }
        const uint32_t address = in_.dword();
        const uint32_t bytes = in_.word();
        if (uint8_t* p = linear(address, bytes)) std::memset(p, in_.byte(), bytes);
    }

    void step() {
        switch (in_.byte() % 12) {
            case 8: picture(); break;
            case 0:
            case 1:
            case 2: vbe(); break;
            case 3: biosCall(); break;
            case 4:
            case 5: dpmi(); break;
            case 6:
            case 7: ports(); break;
            case 9: resolve(); break;
            case 10: qv_machine_wait_retrace(); break;
            default: clientMemory(1 + in_.word() % 4096); break;
        }
    }

    InputReader& in_;
    QV_MACHINE_CONFIG config_{};
    uint16_t vbe_ = 0;
    std::vector<DosBlock> blocks_;
    std::vector<Client> clients_;
    std::vector<uint16_t> modes_;
    int pictures_ = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    InputReader in(data, size);
    Session session(in);
    session.run();
    return 0;
}
