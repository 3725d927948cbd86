#include "host/host.h"

#include <cstdio>
#include <string>

#include "host/thread_requests.h"
#include "platform/emulated/scanout.h"
#include "present/gif_recorder.h"
#include "present/screenshot_presenter.h"
#include "present/window.h"

namespace quorvan::host {

namespace {

// Made on first use and destroyed by the library's unload handler, which may
// run after static destructors.
Host* g_instance = nullptr;

}  // namespace

Host& Host::instance() {
    if (!g_instance) g_instance = new Host();
    return *g_instance;
}

void Host::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

Host::~Host() {
    ThreadRequests::instance().stopServingBy(*this);
    ticker_.stop();
    if (pc_ && pc_->observer() == this) pc_->setObserver(nullptr);
}

void Host::attach(emulated::EmulatedPc* pc) {
    {
        std::lock_guard lock(machineMutex_);
        pc_ = pc;
    }
    if (pc) {
        pc->setObserver(this);
        pc->setRealTimePacing(realTime());
        if (!finished_) ThreadRequests::instance().serveBy(*this);
    } else {
        ThreadRequests::instance().stopServingBy(*this);
    }
}

void Host::machineReleased(emulated::EmulatedPc& pc) {
    {
        std::lock_guard lock(machineMutex_);
        if (pc_ != &pc) return;
        pc_ = nullptr;
    }
    ThreadRequests::instance().stopServingBy(*this);
}

void Host::applySettings(const HostSettings& settings) {
    // Stored first because openWindow reads settings_.windowSettings.
    settings_ = settings;
    if (settings.window) openWindow();
    if (!settings.screenshot.empty()) startScreenshots(settings.screenshot);
    if (!settings.record.empty()) record(settings.record.c_str());
}

void Host::startScreenshots(const std::string& target) {
    std::string error;
    std::unique_ptr<present::Presenter> screenshots = present::openScreenshots(target, error);
    if (!screenshots) {
        std::fprintf(stderr, "QUORVAN: QUORVAN_SCREENSHOT=\"%s\" cannot be written (%s); no screenshot will be taken.\n",
                     target.c_str(), error.c_str());
        return;
    }
    addPresenter(std::move(screenshots));
}

bool Host::record(const char* path) {
    if (finished_) return false;
    // The recording before is complete before the next one opens, which may
    // well be the same file.
    removePresenter(recording_);
    recording_ = nullptr;
    if (!path) return true;
    std::string error;
    std::unique_ptr<present::Presenter> recording = present::openRecording(path, present::recordingSettingsFromEnvironment(stderr), error);
    if (!recording) {
        std::fprintf(stderr, "QUORVAN: cannot record to %s (%s).\n", path, error.c_str());
        return false;
    }
    recording_ = recording.get();
    addPresenter(std::move(recording));
    return true;
}

// A null pointer matches no entry, so nothing happens when no recording runs. The loop must end
// right after the erase, which invalidates the iterator.
void Host::removePresenter(present::Presenter* presenter) {
    for (auto it = presenters_.begin(); it != presenters_.end(); ++it) {
        if (it->get() != presenter) continue;
        emulated::Snapshot none;
        (*it)->finish(pc_ ? snapshotOf(*pc_) : none);
        presenters_.erase(it);
        return;
    }
}

bool Host::openWindow() {
    if (windowOpen_) return true;
    std::string error;
    std::unique_ptr<present::Presenter> window =
        present::openWindow(settings_.windowSettings, [this] { wakeMachine(); }, error);
    if (!window) {
        std::fprintf(stderr, "QUORVAN: no window (%s); running headless.\n", error.c_str());
        return false;
    }
    windowOpen_ = true;
    window_ = window.get();
    addPresenter(std::move(window));
    return true;
}

// The presenter joins the list before realTime is asked, so its own pacing wish counts.
void Host::addPresenter(std::unique_ptr<present::Presenter> presenter) {
    presenters_.push_back(std::move(presenter));
    bool frames = presenters_.back()->wantsFrames();
    if (frames && tickerWanted_) ticker_.start();
    emulated::EmulatedPc* pc = pc_;
    if (!pc) return;
    pc->setRealTimePacing(realTime());
    // The new presenter sees the current picture at once.
    if (frames && !finished_) presenters_.back()->frame(snapshotOf(*pc));
}

bool Host::framesWanted() const {
    for (const auto& p : presenters_) {
        if (p->wantsFrames()) return true;
    }
    return false;
}

bool Host::realTime() const {
    for (const auto& p : presenters_) {
        if (p->realTime()) return true;
    }
    return false;
}

// The reference is to the shared snapshot_, which the next call overwrites, so it must be used
// before then.
const emulated::Snapshot& Host::snapshotOf(emulated::EmulatedPc& pc) {
    emulated::takeSnapshot(pc, snapshot_);
    return snapshot_;
}

void Host::onRetrace(emulated::EmulatedPc& pc) {
    if (finished_ || !framesWanted()) return;
    const emulated::Snapshot& s = snapshotOf(pc);
    for (const auto& p : presenters_) {
        if (p->wantsFrames()) p->frame(s);
    }
    ticker_.framePresented();
}

void Host::onWake(emulated::EmulatedPc& pc) {
    ThreadRequests::instance().runPending(*this, pc);
    for (const auto& p : presenters_) {
        p->deliverInput(pc);
        // Closing the window ends the program as a normal exit would.
        if (p->closeRequested()) {
            endedByClose_ = true;
            pc.endProgram(0);
        }
    }
}

void Host::beforeModeSet(emulated::EmulatedPc& pc) {
    if (presenters_.empty() || finished_) return;
    const emulated::Snapshot& s = snapshotOf(pc);
    for (const auto& p : presenters_) p->modeEnding(s);
}

// The machine ends a program itself only for the fatal conditions, for
// Ctrl-Break and for the window's close. One that ends on a fatal message on
// a text screen (a fatal error, a run-time error; not Ctrl-Break, which the
// user asked for) leaves the window open on it: otherwise the window would
// close before anyone could read it.
void Host::beforeProgramEnd(emulated::EmulatedPc& pc, int exitCode) {
    bool fatal = !endedByClose_ && exitCode != 255 && !finished_ && snapshotOf(pc).kind == emulated::DisplayKind::Text;
    finishPresenters(settings_.hold || fatal);
}

// False means that no presenter had input and no retrace was waited for; otherwise the input is
// delivered through onWake after the wait.
bool Host::waitForInput(emulated::EmulatedPc& pc) {
    bool input = false;
    for (const auto& p : presenters_) input = input || p->hasInput();
    if (!input) return false;
    pc.waitForRetrace();
    onWake(pc);
    return true;
}

void Host::finish() { finishPresenters(settings_.hold); }

void Host::finishPresenters(bool hold) {
    if (finished_) return;
    finished_ = true;
    ThreadRequests::instance().stopServingBy(*this);
    ticker_.stop();
    emulated::EmulatedPc* pc = pc_;
    if (!presenters_.empty()) {
        // Without a machine the presenters complete what they have.
        emulated::Snapshot none;
        const emulated::Snapshot& last = pc ? snapshotOf(*pc) : none;
        // Files are complete before the window waits for its user.
        for (const auto& p : presenters_) {
            if (p.get() != window_) p->finish(last);
        }
        if (window_) {
            if (hold) window_->holdUntilDismissed(last);
            window_->finish(last);
        }
    }
    presenters_.clear();
    recording_ = nullptr;
    window_ = nullptr;
}

void Host::pictureSaved(const emulated::Snapshot& shown, const char* path) {
    if (!pc_ || finished_) return;
    for (const auto& p : presenters_) p->pictureSaved(shown, path);
}

void Host::wakeMachine() {
    // Held through wake, so attach and machineReleased cannot change pc_ between the test and the
    // call.
    std::lock_guard lock(machineMutex_);
    if (pc_) pc_->wake();
}

}  // namespace quorvan::host
