// A presenter turns snapshots of the monitor into something outside the
// machine: a window, a canvas, PNG files, a recording. The host hands every
// presenter the same snapshots; all calls come on the client's thread, so a
// presenter that works on a thread of its own copies what it keeps.
#pragma once

#include "platform/emulated/input_events.h"
#include "platform/emulated/snapshot.h"

namespace quorvan::present {

class Presenter {
public:
    virtual ~Presenter() = default;

    // The picture at a vertical retrace.
    virtual void frame(const emulated::Snapshot& snapshot) = 0;

    // False for a presenter that needs no frame at each retrace (only the
    // last picture of each mode and the final one).
    virtual bool wantsFrames() const { return true; }

    // The last picture of a mode that a mode set is about to replace.
    virtual void modeEnding(const emulated::Snapshot& /*last*/) {}

    // The program ends; `last` is the final picture. Files are completed and
    // windows closed here. Called once.
    virtual void finish(const emulated::Snapshot& /*last*/) {}

    // The program has ended and its user should see how: shows `last` until
    // the user dismisses it (a key, a click, closing the window), before
    // finish. Returns at once where nobody is looking.
    virtual void holdUntilDismissed(const emulated::Snapshot& /*last*/) {}

    // The program saved the monitor picture, `shown`, to the file `path`:
    // a page shows it and lists it.
    virtual void pictureSaved(const emulated::Snapshot& /*shown*/, const char* /*path*/) {}

    // Host input that arrived since the previous call goes to `sink`.
    virtual void deliverInput(emulated::InputSink& /*sink*/) {}

    // The user asked the program to end (the window was closed).
    virtual bool closeRequested() const { return false; }

    // Frames are shown in real time, so waits for retrace must be too.
    virtual bool realTime() const { return false; }

    // Host input can come from here (keys, the mouse).
    virtual bool hasInput() const { return false; }
};

}  // namespace quorvan::present
