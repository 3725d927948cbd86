/*
 * Plays a case's steps in order on a freshly restarted emulated machine, so that the caller can
 * then ask it for its picture. Plain memory steps copy bytes straight into machine memory through
 * `store`, while `throughVga` issues one machine VGA call per byte, which matters where a read
 * loads the latches. The first step that cannot be done ends the run with its case line in
 * `error`, and the machine then keeps what the earlier steps did.
 */
#include "machine_steps.h"

#include <algorithm>
#include <cstring>

#include "quorvan/machine.h"

namespace quorvan::oracle {

namespace {

// The window runs from A0000h up to, but not including, C0000h.
constexpr uint32_t kWindow = 0xA0000, kWindowSize = 0x20000;

std::string where(const Step& s) { return "line " + std::to_string(s.line) + ": "; }

// The pointer is asked for the whole range at once, so a refused range is reported before any byte
// is written.
bool store(uint32_t linear, const uint8_t* bytes, uint32_t count, const Step& s, std::string& error) {
    auto* p = static_cast<uint8_t*>(qv_machine_linear(linear, count));
    if (!p) {
        error = where(s) + "no memory behind the address";
        return false;
    }
    std::memcpy(p, bytes, count);
    return true;
}

bool throughVga(const Step& s, std::string& error) {
    uint32_t linear = uint32_t{s.segment} * 16 + s.offset;
    // A read touches one byte, a fill `count` bytes and a write as many as the step lists.
    size_t count = s.kind == StepKind::VgaRead ? 1 : s.kind == StepKind::Fill ? s.count : s.bytes.size();
    uint32_t target = uint32_t{s.segment} * 16 + s.target;
    if (s.kind == StepKind::VgaCopy) {
        count = s.count;
        // One check covers both ranges of a copy: it starts at the lower one and grows by their
        // distance. With segment A000h, offset 0, target 50h and 80 bytes, it spans A0000h and 80
        // + 80 = 160 bytes.
        linear = std::min(linear, target);
        count += std::max(uint32_t{s.offset}, uint32_t{s.target}) - std::min(uint32_t{s.offset}, uint32_t{s.target});
    }
    if (linear < kWindow || linear + count > kWindow + kWindowSize) {
        error = where(s) + "outside the A000h window";
        return false;
    }
    uint32_t offset = linear - kWindow;
    if (s.kind == StepKind::VgaRead) {
        (void)qv_machine_vga_read(offset);
    } else if (s.kind == StepKind::VgaCopy) {
        // As rep movsb: each byte read (loading the latches), then written.
        uint32_t from = uint32_t{s.segment} * 16 + s.offset - kWindow, to = target - kWindow;
        for (uint32_t i = 0; i < s.count; ++i) qv_machine_vga_write(to + i, qv_machine_vga_read(from + i));
    } else if (s.kind == StepKind::Fill) {
        uint8_t value = s.value;
        // The value wraps at 256: starting at 250 with increment 3 it gives 250, 253, 0.
        for (uint32_t i = 0; i < s.count; ++i, value = static_cast<uint8_t>(value + s.increment)) {
            qv_machine_vga_write(offset + i, value);
        }
    } else {
        for (uint8_t b : s.bytes) qv_machine_vga_write(offset++, b);
    }
    return true;
}

}  // namespace

bool playOnMachine(const Case& c, std::string& error) {
    QV_MACHINE_CONFIG config;
    qv_machine_default_config(&config);
    config.echo_console = 0;
    if (!qv_machine_restart(&config)) {
        error = "the machine does not start";
        return false;
    }
    for (const Step& s : c.steps) {
        uint32_t linear = uint32_t{s.segment} * 16 + s.offset;
        switch (s.kind) {
        case StepKind::Int10: {
            QV_REGS r;
            // The case sets only four registers; the zeroing gives the others a defined value.
            std::memset(&r, 0, sizeof r);
            r.w.ax = s.ax;
            r.w.bx = s.bx;
            r.w.cx = s.cx;
            r.w.dx = s.dx;
            if (!qv_machine_int86(0x10, &r)) {
                error = where(s) + "int 10h is not served";
                return false;
            }
            break;
        }
        case StepKind::Out:
            for (uint8_t b : s.bytes) qv_machine_outp(s.port, b);
            break;
        case StepKind::In:
            (void)qv_machine_inp(s.port);
            break;
        case StepKind::Modify: {
            qv_machine_outp(s.port, s.index);
            // The index must go out first, since the data register at the next port is the one it
            // selects. A keep mask of 0 skips the read altogether. With old 5Ah, keep F0h and set
            // 03h, the byte written is 50h | 03h = 53h.
            uint8_t old = s.keep ? qv_machine_inp(static_cast<uint16_t>(s.port + 1)) : 0;
            qv_machine_outp(static_cast<uint16_t>(s.port + 1), static_cast<uint8_t>((old & s.keep) | s.set));
            break;
        }
        case StepKind::Poke:
            if (!store(linear, s.bytes.data(), static_cast<uint32_t>(s.bytes.size()), s, error)) return false;
            break;
        case StepKind::Fill: {
            if (s.throughVga) {
                if (!throughVga(s, error)) return false;
                break;
            }
            // The pattern is built in full first, so that `store` can check and copy it as one
            // range.
            std::string bytes(s.count, '\0');
            uint8_t value = s.value;
            for (char& b : bytes) {
                b = static_cast<char>(value);
                value = static_cast<uint8_t>(value + s.increment);
            }
            if (!store(linear, reinterpret_cast<const uint8_t*>(bytes.data()), s.count, s, error)) return false;
            break;
        }
        case StepKind::VgaWrite:
        case StepKind::VgaRead:
        case StepKind::VgaCopy:
            if (!throughVga(s, error)) return false;
            break;
        case StepKind::Wait:
            qv_machine_wait_retrace();
            break;
        }
    }
    return true;
}

}  // namespace quorvan::oracle
