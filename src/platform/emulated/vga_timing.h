// The CRT timing that the VGA's registers program: dots per line from the
// CRTC's horizontal total, the character width and the halved dot clock;
// lines per frame from the vertical total; the dot clock from the
// miscellaneous output register; the visible lines and the vertical retrace
// pulse from the CRTC. The retrace clock of the BIOS modes runs on it, so a
// retimed mode (Mode X's 480 lines) retraces at the rate a VGA would.
#pragma once

#include "platform/emulated/retrace_clock.h"
#include "platform/emulated/vga_crtc.h"
#include "platform/emulated/vga_misc_output.h"
#include "platform/emulated/vga_sequencer.h"

namespace quorvan::emulated {

CrtTiming crtTimingFromRegisters(const VgaCrtc& crtc, const VgaSequencer& sequencer, const VgaMiscOutput& misc);

}  // namespace quorvan::emulated
