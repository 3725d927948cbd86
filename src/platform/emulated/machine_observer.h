// What the emulated PC tells the host about: retraces, mode sets, the end of
// the program, and waits for input. The machine knows nothing of windows or
// files; the host (src/host/) implements this and hands pictures on.
// Every call comes on the client's thread.
#pragma once

namespace quorvan::emulated {

class EmulatedPc;

class MachineObserver {
public:
    virtual ~MachineObserver() = default;

    // A vertical retrace has started since the previous call: the moment to
    // take a picture.
    virtual void onRetrace(EmulatedPc& pc) = 0;

    // Something woke the machine from another thread (host input arrived, a
    // window was closed); the host delivers what is waiting.
    virtual void onWake(EmulatedPc& pc) = 0;

    // A mode set is about to replace what the monitor shows, and has done so.
    virtual void beforeModeSet(EmulatedPc& pc) = 0;
    virtual void afterModeSet(EmulatedPc& pc) = 0;

    // The program is about to end with `exitCode`; pictures and recordings
    // are finished here.
    virtual void beforeProgramEnd(EmulatedPc& pc, int exitCode) = 0;

    // The machine waits for host input (a blocking keyboard read). Returns
    // after input arrived or a while passed, true; false at once when no
    // input can ever come (headless).
    virtual bool waitForInput(EmulatedPc& pc) = 0;

    // The machine is being destroyed; no further calls come from it.
    virtual void machineReleased(EmulatedPc& pc) = 0;
};

}  // namespace quorvan::emulated
