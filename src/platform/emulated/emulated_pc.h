// The emulated PC: the default platform. Video BIOS with VBE, VGA DAC and
// CRT controller, DPMI host, kernel services, text console, files and heap,
// each a device of its own; this class wires them to the platform interface.
#pragma once

#include <atomic>
#include <functional>
#include <memory>

#include "platform/emulated/bios_keyboard.h"
#include "platform/emulated/clock_poll.h"
#include "platform/emulated/dpmi_host.h"
#include "platform/emulated/hardware_interrupts.h"
#include "platform/emulated/host_files.h"
#include "platform/emulated/input_events.h"
#include "platform/emulated/interrupt_controller.h"
#include "platform/emulated/interrupt_vectors.h"
#include "platform/emulated/interval_timer.h"
#include "platform/emulated/io_ports.h"
#include "platform/emulated/kernel_services.h"
#include "platform/emulated/keyboard_controller.h"
#include "platform/emulated/machine_config.h"
#include "platform/emulated/machine_observer.h"
#include "platform/emulated/mouse_driver.h"
#include "platform/emulated/physical_memory.h"
#include "platform/emulated/real_mode_callbacks.h"
#include "platform/emulated/retrace_clock.h"
#include "platform/emulated/run_time_heap.h"
#include "platform/emulated/text_console.h"
#include "platform/emulated/unsupported_notices.h"
#include "platform/emulated/vga_attribute.h"
#include "platform/emulated/vga_crtc.h"
#include "platform/emulated/vga_dac.h"
#include "platform/emulated/vga_memory_unit.h"
#include "platform/emulated/vga_window_trap.h"
#include "platform/emulated/video_bios.h"
#include "platform/platform.h"

namespace quorvan::emulated {

class EmulatedPc final : public Platform, public InputSink {
public:
    // Time runs from `time`, real time by default.
    explicit EmulatedPc(const MachineConfig& config, std::unique_ptr<TimeSource> time = nullptr);
    ~EmulatedPc() override;
    EmulatedPc(const EmulatedPc&) = delete;
    EmulatedPc& operator=(const EmulatedPc&) = delete;

    // The most recently built machine that is still alive, or null.
    static EmulatedPc* current();
    // A number no other machine of this process has had: layers that keep
    // selectors or addresses of a machine see when it has been replaced.
    uint64_t serial() const { return serial_; }

    // What ending the program does; by default the process exits. Tests
    // install a handler that throws instead.
    void setProgramEndHandler(std::function<void(int)> handler) { onProgramEnd_ = std::move(handler); }

    const MachineConfig& config() const { return config_; }
    PhysicalMemory& memory() { return memory_; }
    VgaDac& dac() { return dac_; }
    VgaCrtc& crtc() { return crtc_; }
    VgaAttributeController& attribute() { return attribute_; }
    VgaSequencer& sequencer() { return vga_.sequencer; }
    VgaGraphicsController& graphics() { return vga_.graphics; }
    VgaMiscOutput& miscOutput() { return vga_.misc; }
    VgaMemory& vgaMemory() { return vga_.memory; }
    VgaWindowTrap& windowTrap() { return windowTrap_; }
    RetraceClock& clock() { return clock_; }
    TimeSource& timeSource() { return *time_; }
    VideoBios& bios() { return bios_; }
    DpmiHost& dpmi() { return dpmi_; }
    TextConsole& console() { return console_; }
    HostFiles& files() { return files_; }
    RunTimeHeap& heap() { return heap_; }
    BiosKeyboard& keyboard() { return keyboard_; }
    MouseDriver& mouse() { return mouse_; }
    UnsupportedNotices& notices() { return notices_; }
    IntervalTimer& timer() { return timer_; }
    KeyboardController& keyboardController() { return keyboardController_; }
    InterruptController& interruptController() { return pic_; }
    HardwareInterrupts& interrupts() { return interrupts_; }
    RealModeCallbacks& callbacks() { return callbacks_; }

    // The ports and interrupt vectors the devices registered
    // (machine_wiring.cpp lists them).
    const IoPorts& ports() const { return ports_; }
    const InterruptVectors& vectors() const { return vectors_; }

    // A real-mode interrupt as a program issues it, to the handler the vector
    // table holds (a keyboard read with an empty buffer waits through the
    // observer). False, with nothing changed, for a vector without a
    // real-mode handler.
    bool realModeInterrupt(uint8_t vector, RealModeCallRegs& regs);
    // Whether the machine has a device at `port` (reads of any other port
    // give FFh, writes are dropped).
    bool hasPort(uint16_t port) const { return ports_.has(port); }

    // The host that hears of retraces, mode sets and the program's end, or
    // null. It must outlive its time as observer.
    void setObserver(MachineObserver* observer) { observer_ = observer; }
    MachineObserver* observer() const { return observer_; }

    // Safe from any thread: asks the client's thread to look at the clock
    // and at host input at its next call into the machine.
    void wake() { wakeRequested_.store(true, std::memory_order_relaxed); }

    // Called at every entry into the machine: tells the observer of a
    // retrace that has begun, or of a wake-up.
    // Then runs the program's interrupt handlers that have come due
    // (hardware_interrupts.h): every entry is a safe point.
    void poll() {
#ifdef __EMSCRIPTEN__
        // In the browser each call here that may pause costs the entry point
        // code to unwind through it: the checks stay inline, the work is one
        // call out of line.
        const bool wake = wakeRequested_.load(std::memory_order_relaxed) || clockPoll_.due();
        if (wake || interrupts_.armed() || interrupts_.mouseArmed()) [[unlikely]] pollNow(wake);
#else
        if (wakeRequested_.load(std::memory_order_relaxed) || clockPoll_.due()) serviceWake();
        if (interrupts_.armed()) interrupts_.service();
        else if (interrupts_.mouseArmed()) interrupts_.serviceMouse();
#endif
    }
    // A safe point that also brings the BIOS tick count up to date when no
    // handler of the program's is installed (waits, int 16h; int 1Ah does it
    // itself). Other entries leave that to these, so that a port access
    // costs no look at the clock while nothing is installed.
    void pollInterrupts() {
        poll();
        if (!interrupts_.armed()) interrupts_.service();
    }

    // Waits `milliseconds` of emulated time, servicing interrupts on the way:
    // whole frames as retrace waits, the rest as a sleep of the time source.
    void delay(uint32_t milliseconds);
    // Tells the observer of a retrace that has begun since it last heard.
    // `atWait`: the program is waiting for the retrace (or polling 3DAh).
    void noticeRetrace(bool atWait = false);

    // Waits for the start of the next vertical retrace, then tells the
    // observer. The wait is in real time while the host shows frames live;
    // otherwise the emulated clock moves ahead at once.
    void waitForRetrace();
    void setRealTimePacing(bool realTime) { realTimePacing_ = realTime; }
    bool realTimePacing() const { return realTimePacing_; }

    // InputSink: host keys and mouse moves.
    void keyEvent(const KeyEvent& event) override;
    void mouseEvent(const MouseEvent& event) override;

    // Platform
    DosBlock dpmiAllocateDosMemory(uint16_t paragraphs) override;
    bool dpmiSimulateRealModeInterrupt(uint8_t vector, uint8_t flags, uint16_t stackWords,
                                       RealModeCallRegs& regs) override;
    uint32_t dpmiMapPhysicalAddress(uint32_t physical, uint32_t size, bool& carry) override;
    bool dpmiSetSegmentLimit(uint16_t selector, uint32_t limit) override;
    void disableInterrupts() override { dpmi_.setInterruptsEnabled(false); }
    void enableInterrupts() override { dpmi_.setInterruptsEnabled(true); }
    uint16_t allocSelector(uint16_t templateSelector) override { return kernel_.allocSelector(templateSelector); }
    uint16_t setSelectorBase(uint16_t selector, uint32_t base) override { return kernel_.setSelectorBase(selector, base); }
    uint16_t globalAlloc(uint16_t flags, uint32_t size) override { return kernel_.globalAlloc(flags, size); }
    void* globalLock(uint16_t handle) override { return kernel_.globalLock(handle); }
    void videoInterrupt(RealModeCallRegs& regs) override {
        poll();
        interrupt10(regs);
    }
    uint8_t readBiosDataArea(uint16_t offset) override;
    uint8_t inPort(uint16_t port) override;
    void outPort(uint16_t port, uint8_t value) override;
    void outPortString(uint16_t port, std::span<const uint8_t> bytes) override;
    void inPortString(uint16_t port, std::span<uint8_t> bytes) override;
    std::span<uint8_t> resolveSelector(uint16_t selector) override {
        poll();
        return dpmi_.resolve(selector);
    }
    void installBreakHandler() override { console_.installBreakHandler(); }
    void consoleWrite(std::span<const uint8_t> bytes) override {
        poll();
        console_.write(bytes);
        bios_.placeCursor();  // the screen's cursor follows the teletype's
    }
    bool breakPending() override { return console_.breakPending(); }
    void clearBreak() override { console_.clearBreak(); }
    void flushKeyboard() override { console_.flushKeyboard(); }
    [[noreturn]] void endProgram(int exitCode) override;
    int fileOpen(const char* name) override { return files_.open(name); }
    bool fileSeek(int handle, uint32_t position) override { return files_.seek(handle, position); }
    uint32_t fileRead(int handle, std::span<uint8_t> bytes) override { return files_.read(handle, bytes); }
    void fileClose(int handle) override { files_.close(handle); }
    void* heapAllocate(uint32_t size) override { return heap_.allocate(size); }

private:
#ifdef __EMSCRIPTEN__
    // What poll() found to do: the wake-up (or the look at the clock) when
    // `wake`, then the interrupts that have come due.
    void pollNow(bool wake);
#endif
    void serviceWake();
    void modeSet(bool before);
    // Registers every device's ports and vectors (machine_wiring.cpp).
    void connectDevices();
    // Handlers of the machine's own: they reach more than one device.
    uint8_t read_p3da();
    // Sequencer and graphics controller data: a change of addressing moves
    // the CPU's direct window.
    void write_p3c5(uint8_t value);
    void write_p3cf(uint8_t value);
    // CRTC data and miscellaneous output: a BIOS mode's retrace clock
    // follows the timing they program.
    void write_p3d5(uint8_t value);
    void write_p3c2(uint8_t value);
    void retime();
    void interrupt16(RealModeCallRegs& regs);
    // The video BIOS, its text functions answered by the console.
    void interrupt10(RealModeCallRegs& regs);
    void interrupt1a(RealModeCallRegs& regs) { interrupts_.interrupt1a(regs); }

    MachineConfig config_;
    std::unique_ptr<TimeSource> time_;
    RetraceClock clock_;
    PhysicalMemory memory_;
    VgaDac dac_;
    VgaCrtc crtc_;
    VgaAttributeController attribute_;
    VgaMemoryUnit vga_;
    VgaWindowTrap windowTrap_;
    VideoBios bios_;
    DpmiHost dpmi_;
    RunTimeHeap heap_;
    KernelServices kernel_;
    TextConsole console_;
    BiosKeyboard keyboard_;
    MouseDriver mouse_;
    UnsupportedNotices notices_;
    HostFiles files_;
    IntervalTimer timer_;
    KeyboardController keyboardController_;
    InterruptController pic_;
    RealModeCallbacks callbacks_;
    HardwareInterrupts interrupts_;
    IoPorts ports_;
    InterruptVectors vectors_;
    std::function<void(int)> onProgramEnd_;
    MachineObserver* observer_ = nullptr;
    std::atomic<bool> wakeRequested_{false};
    ClockPoll clockPoll_;
    uint64_t retracesSeen_ = 0;
    // Retraces a program may go without waiting and still count as pacing
    // itself; the retrace count at its last wait.
    static constexpr uint64_t kPacedFrames = 2;
    bool waited_ = false;
    uint64_t lastWaitRetrace_ = 0;
    bool realTimePacing_ = false;
    const uint64_t serial_ = nextSerial();
    static uint64_t nextSerial() {
        static std::atomic<uint64_t> serials{0};
        return ++serials;
    }
};

// The machine the library starts on when it is loaded: configured from the
// environment, invalid settings reported on standard error.
std::unique_ptr<EmulatedPc> createDefaultMachine();

}  // namespace quorvan::emulated
