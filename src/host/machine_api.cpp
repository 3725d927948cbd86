// The C interface of the emulated PC (quorvan/machine.h).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "frame/library_thread.h"
#include "frame/startup.h"
#include "host/host.h"
#include "host/thread_requests.h"
#include "platform/emulated/client_interface.h"
#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/scanout.h"
#include "present/png_writer.h"
#include "quorvan/machine.h"

using namespace quorvan;
using namespace quorvan::emulated;

namespace {

// Any nonzero flag counts as true. Ranges are not checked here, so qv_machine_restart runs
// validConfig on the structure first.
MachineConfig toMachineConfig(const QV_MACHINE_CONFIG& c) {
    MachineConfig m;
    m.vbeVersion = c.vbe_version;
    m.biosMode = c.bios_mode;
    m.videoMemoryMb = c.video_memory_mb;
    m.heapLimited = c.heap_limited != 0;
    m.heapLimit = c.heap_limit;
    m.echoConsoleToStdout = c.echo_console != 0;
    m.strictDpmi = c.strict_dpmi != 0;
    return m;
}

// The reverse of toMachineConfig; a new setting has to be added to both. Flags come out as exactly
// 0 or 1.
void fromMachineConfig(const MachineConfig& m, QV_MACHINE_CONFIG* c) {
    c->vbe_version = m.vbeVersion;
    c->bios_mode = m.biosMode;
    c->video_memory_mb = m.videoMemoryMb;
    c->heap_limited = m.heapLimited ? 1 : 0;
    c->heap_limit = m.heapLimit;
    c->echo_console = m.echoConsoleToStdout ? 1 : 0;
    c->strict_dpmi = m.strictDpmi ? 1 : 0;
}

// Limits the VBE version, BIOS mode and memory size (1 to 256). The heap limit and the flags pass
// with whatever value they have.
bool validConfig(const QV_MACHINE_CONFIG& c) {
    bool vbe = c.vbe_version == 0 || c.vbe_version == 0x0102 || c.vbe_version == 0x0200 || c.vbe_version == 0x0300;
    return vbe && isSupportedBiosMode(c.bios_mode) && c.video_memory_mb >= 1 && c.video_memory_mb <= 256;
}

// Looked up afresh at each use, because qv_machine_restart puts another machine in place. Null
// when there is none, so callers test it first.
EmulatedPc* pc() { return EmulatedPc::current(); }

// The calls that other threads may make are carried out on the library's
// thread; `job` runs there (at once when this is it). False when the library
// has ended, or ends before its thread could carry the job out.
bool onTheLibraryThread(const host::ThreadRequests::Job& job, bool wait) {
    if (onLibraryThread()) {
        // Run directly: this is the thread that serves the queue, so waiting here for a queued job
        // would never end.
        if (EmulatedPc* machine = pc()) job(host::Host::instance(), *machine);
        return pc() != nullptr;
    }
    if (libraryEnded()) return false;
    host::ThreadRequests& requests = host::ThreadRequests::instance();
    // With `wait`, true means the job has run, so it may capture the caller's locals by reference.
    // Without it, true means only that the job was queued; it can run after the caller has
    // returned and must own what it captures.
    return wait ? requests.runAndWait(job) : requests.post(job);
}

void sayNotCarriedOut(const char* call) {
    std::fprintf(stderr, "QUORVAN: %s from another thread was not carried out: the library's thread takes no more "
                 "requests.\n", call);
}

}  // namespace

extern "C" {

// Needs no running machine: the values are those of a freshly made MachineConfig.
void qv_machine_default_config(QV_MACHINE_CONFIG* config) {
    if (config) fromMachineConfig(MachineConfig{}, config);
}

void qv_machine_config_from_env(QV_MACHINE_CONFIG* config) {
    if (config) fromMachineConfig(configFromEnvironment(stderr), config);
}

// The configuration is checked before anything is built, so a rejected one returns 0 and leaves
// the current machine running.
int qv_machine_restart(const QV_MACHINE_CONFIG* config) {
    QUORVAN_ENTRY_OR(0);
    if (!config || !validConfig(*config)) return 0;
    auto machine = std::make_unique<EmulatedPc>(toMachineConfig(*config));
    // Taken before the move, which leaves `machine` empty; the host still needs the address for
    // attach.
    EmulatedPc* fresh = machine.get();
    restartLibrary(std::move(machine));
    host::Host::instance().attach(fresh);
    return 1;
}

int qv_machine_get_config(QV_MACHINE_CONFIG* config) {
    QUORVAN_ENTRY_OR(0);
    if (!pc() || !config) return 0;
    fromMachineConfig(pc()->config(), config);
    return 1;
}

// Returns the machine's own memory, not a copy, so fetch the pointer again after a restart. The
// bank window is synchronised only at this call; drawing done through it later needs another call
// to be sure of showing up here.
uint8_t* qv_machine_video_memory(uint32_t* size) {
    QUORVAN_ENTRY_OR(nullptr);
    if (!pc()) return nullptr;
    pc()->bios().syncBankWindow();  // what a banked program drew through A000h
    if (size) *size = static_cast<uint32_t>(pc()->memory().video.size());
    return pc()->memory().video.data();
}

// A uint8_t index covers all 256 entries, so it needs no range check. The components are handed
// over as the DAC holds them, without scaling.
int qv_machine_dac_entry(uint8_t index, uint8_t rgb[3]) {
    QUORVAN_ENTRY_OR(0);
    if (!pc() || !rgb) return 0;
    const VgaDac::Color& c = pc()->dac().entry(index);
    rgb[0] = c.red;
    rgb[1] = c.green;
    rgb[2] = c.blue;
    return 1;
}

// A result of 0 can also mean that there is no machine.
uint8_t qv_machine_crtc_register(uint8_t index) {
    QUORVAN_ENTRY_OR(0);
    return pc() ? pc()->crtc().reg(index) : 0;
}

int qv_machine_display(QV_DISPLAY_STATE* display) {
    QUORVAN_ENTRY_OR(0);
    if (!pc() || !display) return 0;
    const DisplayState& d = pc()->bios().display();
    // There is no default case: a new DisplayKind needs its own number here, or `graphics` keeps
    // whatever the caller had in it.
    switch (d.kind) {
        case DisplayKind::Text: display->graphics = 0; break;
        case DisplayKind::Graphics13h: display->graphics = 1; break;
        case DisplayKind::Vbe: display->graphics = 2; break;
        case DisplayKind::BiosGraphics: display->graphics = 3; break;
    }
    // Read from the BIOS data area, not from the DisplayState that supplies most of the other
    // fields.
    display->bios_mode = pc()->memory().bdaByte(kBdaVideoMode);
    display->vbe_mode = d.vbeMode;
    pictureSize(*pc(), display->width, display->height);
    display->bytes_per_line = d.bytesPerLine;
    display->start_x = d.startX;
    display->start_y = d.startY;
    display->line_compare = pc()->crtc().lineCompare();
    return 1;
}

int qv_machine_text_cell(int row, int column, uint8_t* character, uint8_t* attribute) {
    QUORVAN_ENTRY_OR(0);
    if (!pc() || row < 0 || row >= 25 || column < 0 || column >= 80) return 0;
    const DisplayState& d = pc()->bios().display();
    uint32_t base = d.biosMode == 7 ? kMonoTextBuffer : kColorTextBuffer;
    // Two bytes per cell, character first. With 80 text columns, row 2, column 5 lies (2 * 80 + 5)
    // * 2 = 330 bytes into the buffer, its attribute at 331.
    const uint8_t* cell = pc()->memory().conventional.data() + base + (row * d.textColumns + column) * 2;
    if (character) *character = cell[0];
    if (attribute) *attribute = cell[1];
    return 1;
}

int qv_machine_text_cursor(int* row, int* column) {
    QUORVAN_ENTRY_OR(0);
    if (!pc()) return 0;
    // The BIOS keeps the cursor of page 0 as two bytes, column first and row after it. Other pages
    // are not looked at.
    if (column) *column = pc()->memory().bdaByte(kBdaCursorPage0);
    if (row) *row = pc()->memory().bdaByte(kBdaCursorPage0 + 1);
    return 1;
}

// Returns the full length of the output, whatever was copied: with 10 bytes written and a capacity
// of 4, it copies the first 4 and returns 10. A null buffer just asks for the length. Reading
// removes nothing, so the next call starts at the beginning again.
size_t qv_machine_console_output(uint8_t* buffer, size_t capacity) {
    QUORVAN_ENTRY_OR(0);
    if (!pc()) return 0;
    const std::vector<uint8_t>& out = pc()->console().output();
    // Nothing written yet: no bytes, and no buffer of them to copy from.
    const size_t count = std::min(capacity, out.size());
    if (buffer && count != 0) std::memcpy(buffer, out.data(), count);
    return out.size();
}

// Posted without waiting, and the result is dropped: from another thread the break takes effect
// when the library's thread next serves requests, and is lost silently once the library has ended.
void qv_machine_press_ctrl_break(void) {
    onTheLibraryThread([](host::Host&, EmulatedPc& machine) { machine.console().pressCtrlBreak(); }, false);
}

void qv_machine_push_key(uint16_t key) {
    // The key is captured by value because the job may run after this call has returned.
    onTheLibraryThread([key](host::Host&, EmulatedPc& machine) { machine.console().pushKey(key); }, false);
}

int qv_machine_keyboard_empty(void) {
    QUORVAN_ENTRY_OR(0);
    return pc() ? pc()->console().keyboardEmpty() : 0;
}

uint16_t qv_machine_client_selector(void* memory, uint32_t size) {
    QUORVAN_ENTRY_OR(0);
    return pc() ? pc()->dpmi().selectorForClientMemory(memory, size) : 0;
}

// Either output pointer may be null. For an unknown selector the result is 0 and neither output is
// written.
int qv_machine_selector_info(uint16_t selector, uint32_t* base, uint32_t* limit) {
    QUORVAN_ENTRY_OR(0);
    if (!pc()) return 0;
    std::optional<Descriptor> d = pc()->dpmi().descriptors().find(selector);
    if (!d) return 0;
    if (base) *base = d->base;
    if (limit) *limit = d->limit;
    return 1;
}

uint32_t qv_machine_selector_size(uint16_t selector) {
    QUORVAN_ENTRY_OR(0);
    return pc() ? static_cast<uint32_t>(pc()->dpmi().resolve(selector).size()) : 0;
}

// The size is written before the buffer is looked at, so a null `rgb` serves to ask for it, and a
// caller whose buffer was too small still learns what is needed.
int qv_machine_picture(uint8_t* rgb, size_t capacity, uint16_t* width, uint16_t* height) {
    QUORVAN_ENTRY_OR(0);
    if (!pc()) return 0;
    uint16_t w = 0, h = 0;
    pictureSize(*pc(), w, h);
    if (width) *width = w;
    if (height) *height = h;
    if (!rgb) return 1;
    // Three bytes per pixel: 320 x 200 needs 192000. Starting from size_t keeps the product out of
    // int arithmetic.
    if (capacity < size_t{w} * h * 3) return 0;
    scanoutRgb24(*pc(), rgb);
    return 1;
}

// Reports the display state's own width and height, where qv_machine_picture asks pictureSize. No
// capacity is passed, so the caller must provide `pitch` bytes for each line of the height
// reported here.
int qv_machine_picture_xrgb(void* xrgb, size_t pitch, uint16_t* width, uint16_t* height) {
    QUORVAN_ENTRY_OR(0);
    if (!pc()) return 0;
    const DisplayState& d = pc()->bios().display();
    if (width) *width = d.width;
    if (height) *height = d.height;
    if (!xrgb) return 1;
    // Pixels are written as whole uint32_t values, so both the buffer and the start of every line
    // must be aligned for them.
    const bool aligned = reinterpret_cast<uintptr_t>(xrgb) % alignof(uint32_t) == 0;
    if (!aligned || pitch % 4 != 0 || pitch < size_t{d.width} * 4) return 0;
    // The pitch goes on in pixels, not bytes: 1280 becomes 320.
    scanoutXrgb8888(*pc(), static_cast<uint32_t*>(xrgb), pitch / 4);
    return 1;
}

int qv_machine_save_png(const char* path) {
    if (!path) return 0;
    // The picture is copied on the library's thread and written here.
    Snapshot picture;
    // Must wait: the job fills the local `picture` through a reference.
    if (!onTheLibraryThread([&](host::Host&, EmulatedPc& machine) { takeSnapshot(machine, picture); }, true)) {
        // On the library's own thread the job fails only for want of a machine, and the message
        // about another thread would not fit.
        if (!onLibraryThread() && !libraryEnded()) sayNotCarriedOut("qv_machine_save_png");
        return 0;
    }
    std::string error;
    if (!present::writeSnapshotPng(path, picture, error)) {
        std::fprintf(stderr, "QUORVAN: cannot write %s: %s\n", path, error.c_str());
        return 0;
    }
    // The job may outlive this call, so it gets its own picture and path. The shared pointer also
    // keeps the job cheap to copy, as std::function requires copyable callables. The move has to
    // follow the PNG writing, which still reads `picture`.
    auto shown = std::make_shared<const Snapshot>(std::move(picture));
    std::string saved = path;
    // The file is already written, so the result stays 1 even if this notice is not delivered.
    onTheLibraryThread([shown, saved](host::Host& h, EmulatedPc&) { h.pictureSaved(*shown, saved.c_str()); }, false);
    return 1;
}

int qv_machine_open_window(void) {
    if (onLibraryThread()) return host::Host::instance().openWindow() ? 1 : 0;
    bool open = false;
    // Two results are kept apart: the return value tells whether the job ran, `open` whether the
    // window opened.
    if (!onTheLibraryThread([&](host::Host& h, EmulatedPc&) { open = h.openWindow(); }, true)) {
        if (!libraryEnded()) sayNotCarriedOut("qv_machine_open_window");
        return 0;
    }
    return open ? 1 : 0;
}

void qv_machine_wait_retrace(void) {
    QUORVAN_ENTRY();
    if (pc()) pc()->waitForRetrace();
}

int qv_machine_record(const char* path) {
    if (onLibraryThread()) return host::Host::instance().record(path) ? 1 : 0;
    bool recording = false;
    // The path is passed on as a bare pointer; that works because the caller is held here until
    // the job has finished with it.
    if (!onTheLibraryThread([&](host::Host& h, EmulatedPc&) { recording = h.record(path); }, true)) {
        if (!libraryEnded()) sayNotCarriedOut("qv_machine_record");
        return 0;
    }
    return recording ? 1 : 0;
}

// A program that spins on the count waits in its own way: the machine looks
// at its clock here too, so frames are shown (and, in the browser, the page
// gets its turn) while it spins.
uint64_t qv_machine_retrace_count(void) {
    QUORVAN_ENTRY_OR(0);
    if (!pc()) return 0;
    // Comes before the count is read, so that the count takes in the time passed since the last
    // look at the clock.
    pc()->poll();
    return pc()->clock().retraceCount();
}

int qv_machine_int86(int vector, QV_REGS* regs) {
    QUORVAN_ENTRY_OR(0);
    if (!pc() || !regs) return 0;
    ClientRegs r;
    r.eax = regs->x.eax;
    r.ebx = regs->x.ebx;
    r.ecx = regs->x.ecx;
    r.edx = regs->x.edx;
    r.esi = regs->x.esi;
    r.edi = regs->x.edi;
    r.es = regs->x.es;
    r.ds = regs->x.ds;
    // On failure the caller's registers stay as they were, since the call works on the copy in
    // `r`.
    if (!clientInterrupt(*pc(), vector, r)) return 0;
    regs->x.eax = r.eax;
    regs->x.ebx = r.ebx;
    regs->x.ecx = r.ecx;
    regs->x.edx = r.edx;
    regs->x.esi = r.esi;
    regs->x.edi = r.edi;
    regs->x.es = r.es;
    regs->x.ds = r.ds;
    regs->x.flags = r.flags;
    // Holds the masked flag bit, so test it for nonzero.
    regs->x.cflag = r.flags & kCarryFlag;
    return 1;
}

uint8_t qv_machine_inp(uint16_t port) {
    // FFh is what a PC typically reads from a port that nothing answers.
    QUORVAN_ENTRY_OR(0xFF);
    return pc() ? clientInPort(*pc(), port) : 0xFF;
}

void qv_machine_outp(uint16_t port, uint8_t value) {
    QUORVAN_ENTRY();
    if (pc()) clientOutPort(*pc(), port, value);
}

uint8_t qv_machine_vga_read(uint32_t offset) {
    QUORVAN_ENTRY_OR(0xFF);
    if (!pc()) return 0xFF;
    // Polled before the range check, so a program that spins on reads keeps the machine going even
    // with an offset outside the window.
    pc()->poll();
    return offset < VgaMemory::kWindowSpan ? pc()->vgaMemory().read(offset) : 0xFF;
}

void qv_machine_vga_write(uint32_t offset, uint8_t value) {
    QUORVAN_ENTRY();
    if (!pc()) return;
    pc()->poll();
    // An offset outside the window drops the write; the poll above has run all the same.
    if (offset < VgaMemory::kWindowSpan) pc()->vgaMemory().write(offset, value);
}

void qv_machine_vga_planar_window(uint32_t* start, uint32_t* length) {
    QUORVAN_ENTRY();
    // Zeros stand when there is no machine: an empty range.
    uint32_t s = 0, n = 0;
    if (pc()) pc()->vgaMemory().trappedRange(s, n);
    if (start) *start = s;
    if (length) *length = n;
}

void* qv_machine_linear(uint32_t address, uint32_t size) {
    QUORVAN_ENTRY_OR(nullptr);
    return pc() ? clientLinear(*pc(), address, size) : nullptr;
}

void qv_machine_console_write(const void* bytes, size_t count) {
    // The length comes from `count`, not from a terminator, so zero bytes are written like others.
    if (pc() && bytes && count) pc()->consoleWrite({static_cast<const uint8_t*>(bytes), count});
}

uint64_t qv_machine_generation(void) { return pc() ? pc()->serial() : 0; }

QV_INTERRUPT_HANDLER qv_machine_get_vector(int vector) {
    QUORVAN_ENTRY_OR(nullptr);
    if (!pc() || vector < 0 || vector > 0xFF) return nullptr;
    return pc()->interrupts().vector(static_cast<uint8_t>(vector));
}

void qv_machine_set_vector(int vector, QV_INTERRUPT_HANDLER handler) {
    QUORVAN_ENTRY();
    // Checked before the cast below, which would turn 121h into 21h and replace the wrong handler.
    if (!pc() || vector < 0 || vector > 0xFF) return;
    // What came due before goes to the old handlers.
    pc()->pollInterrupts();
    pc()->interrupts().setVector(static_cast<uint8_t>(vector), handler);
}

uint32_t qv_machine_allocate_callback(QV_CALLBACK callback, void* context) {
    QUORVAN_ENTRY_OR(0);
    if (!pc() || !callback) return 0;
    // The closure keeps the bare `context` pointer, so what it points to must stay valid until the
    // callback is freed.
    return pc()->callbacks().allocate([callback, context](RealModeCallRegs& call) {
        QV_REGS regs{};
        regs.x.eax = call.eax;
        regs.x.ebx = call.ebx;
        regs.x.ecx = call.ecx;
        regs.x.edx = call.edx;
        regs.x.esi = call.esi;
        regs.x.edi = call.edi;
        regs.x.es = call.es;
        regs.x.ds = call.ds;
        regs.x.flags = call.flags;
        callback(&regs, context);
    });
}

int qv_machine_free_callback(uint32_t address) {
    QUORVAN_ENTRY_OR(0);
    return pc() && pc()->callbacks().free(address) ? 1 : 0;
}

void qv_machine_delay(uint32_t milliseconds) {
    QUORVAN_ENTRY();
    if (pc()) pc()->delay(milliseconds);
}

void qv_machine_key_event(uint16_t scan_code, int pressed) {
    const KeyEvent event{scan_code, pressed != 0};
    onTheLibraryThread([event](host::Host&, EmulatedPc& machine) { machine.keyEvent(event); }, false);
}

void qv_machine_mouse_event(int x, int y, unsigned buttons) {
    // Only the low three button bits are kept: 0Dh becomes 5.
    const MouseEvent event{x, y, static_cast<uint8_t>(buttons & 7)};
    onTheLibraryThread([event](host::Host&, EmulatedPc& machine) { machine.mouseEvent(event); }, false);
}

}  // extern "C"
