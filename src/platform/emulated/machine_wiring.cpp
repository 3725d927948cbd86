// Every port and interrupt vector of the emulated PC, each registered once
// by the device that answers it. IN, OUT, INT, DPMI 0300h and the notices of
// what a program uses and the machine lacks all read these two tables: a new
// device is a file of its own and its lines here.
#include "platform/emulated/dpmi_services.h"
#include "platform/emulated/emulated_pc.h"

namespace quorvan::emulated {

void EmulatedPc::connectDevices() {
    // VGA DAC: pixel mask, read index (reads give the DAC state), write
    // index, data.
    ports_.onRead<&VgaDac::read_p3c6>(0x3C6, dac_);
    ports_.onWrite<&VgaDac::write_p3c6>(0x3C6, dac_);
    ports_.onRead<&VgaDac::read_p3c7>(0x3C7, dac_);
    ports_.onWrite<&VgaDac::write_p3c7>(0x3C7, dac_);
    ports_.onRead<&VgaDac::read_p3c8>(0x3C8, dac_);
    ports_.onWrite<&VgaDac::write_p3c8>(0x3C8, dac_);
    ports_.onRead<&VgaDac::read_p3c9>(0x3C9, dac_);
    ports_.onWrite<&VgaDac::write_p3c9>(0x3C9, dac_);

    // Attribute controller: index and data written through 3C0h, data read
    // at 3C1h.
    ports_.onRead<&VgaAttributeController::read_p3c0>(0x3C0, attribute_);
    ports_.onWrite<&VgaAttributeController::write_p3c0>(0x3C0, attribute_);
    ports_.onRead<&VgaAttributeController::read_p3c1>(0x3C1, attribute_);

    // CRT controller: index and data, at the monochrome and the colour
    // addresses alike; data writes through the machine, whose retrace clock
    // follows the timing registers.
    for (uint16_t base : {0x3B4, 0x3D4}) {
        ports_.onRead<&VgaCrtc::read_p3d4>(base, crtc_);
        ports_.onWrite<&VgaCrtc::write_p3d4>(base, crtc_);
        ports_.onRead<&VgaCrtc::read_p3d5>(static_cast<uint16_t>(base + 1), crtc_);
        ports_.onWrite<&EmulatedPc::write_p3d5>(static_cast<uint16_t>(base + 1), *this);
    }

    // Sequencer and graphics controller: index and data; a data write that
    // changes the addressing goes through the machine, which moves the
    // CPU's window.
    ports_.onRead<&VgaSequencer::read_p3c4>(0x3C4, vga_.sequencer);
    ports_.onWrite<&VgaSequencer::write_p3c4>(0x3C4, vga_.sequencer);
    ports_.onRead<&VgaSequencer::read_p3c5>(0x3C5, vga_.sequencer);
    ports_.onWrite<&EmulatedPc::write_p3c5>(0x3C5, *this);
    ports_.onRead<&VgaGraphicsController::read_p3ce>(0x3CE, vga_.graphics);
    ports_.onWrite<&VgaGraphicsController::write_p3ce>(0x3CE, vga_.graphics);
    ports_.onRead<&VgaGraphicsController::read_p3cf>(0x3CF, vga_.graphics);
    ports_.onWrite<&EmulatedPc::write_p3cf>(0x3CF, *this);

    // Miscellaneous output: written at 3C2h, read at 3CCh.
    ports_.onWrite<&EmulatedPc::write_p3c2>(0x3C2, *this);
    ports_.onRead<&VgaMiscOutput::read_p3cc>(0x3CC, vga_.misc);

    // Input Status #1, monochrome and colour: read only.
    ports_.onRead<&EmulatedPc::read_p3da>(0x3BA, *this);
    ports_.onRead<&EmulatedPc::read_p3da>(0x3DA, *this);

    // Interval timer: counters 0-2 and the mode/command register.
    for (uint16_t port : {0x40, 0x41, 0x42}) {
        ports_.onRead<&IntervalTimer::read_p40>(port, timer_);
        ports_.onWrite<&IntervalTimer::write_p40>(port, timer_);
    }
    ports_.onWrite<&IntervalTimer::write_p43>(0x43, timer_);

    // Keyboard controller output (the scan code of the latest interrupt 9)
    // and system control port B (speaker, keyboard acknowledge).
    ports_.onRead<&KeyboardController::read_p60>(0x60, keyboardController_);
    ports_.onRead<&KeyboardController::read_p61>(0x61, keyboardController_);
    ports_.onWrite<&KeyboardController::write_p61>(0x61, keyboardController_);

    // Interrupt controller: commands (end of interrupt) and the mask.
    ports_.onRead<&InterruptController::read_p20>(0x20, pic_);
    ports_.onWrite<&InterruptController::write_p20>(0x20, pic_);
    ports_.onRead<&InterruptController::read_p21>(0x21, pic_);
    ports_.onWrite<&InterruptController::write_p21>(0x21, pic_);

    // Video BIOS, keyboard BIOS, mouse driver; the DPMI host for protected
    // mode only.
    vectors_.onRealMode<&EmulatedPc::interrupt10>(0x10, *this);
    vectors_.onRealMode<&EmulatedPc::interrupt16>(0x16, *this);
    vectors_.onRealMode<&EmulatedPc::interrupt1a>(0x1A, *this);
    vectors_.onRealMode<&MouseDriver::interrupt33>(0x33, mouse_);
    vectors_.onProtectedMode<&dpmiInterrupt>(0x31, *this);
}

}  // namespace quorvan::emulated
