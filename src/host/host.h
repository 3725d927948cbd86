// The host: sits above the emulated PC, the library frame and the
// presenters. It hears the machine's retraces and mode sets, takes one
// snapshot for all presenters, hands host input to the machine, and
// finishes every presenter when the program ends.
#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "host/host_settings.h"
#include "host/ticker.h"
#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/snapshot.h"
#include "present/presenter.h"

namespace quorvan::host {

class Host final : public emulated::MachineObserver {
public:
    // The host of the loaded library. Tests may build hosts of their own.
    static Host& instance();
    static void destroyInstance();
    Host() = default;
    // A host without the ticker, for tests that step the clock by hand and
    // wake the machine themselves.
    struct WakesByHand {};
    explicit Host(WakesByHand) : tickerWanted_(false) {}
    ~Host() override;
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    // The library now runs on `pc`; null for a platform of another kind.
    void attach(emulated::EmulatedPc* pc);
    // Applies the settings read at load: opens the window if asked.
    void applySettings(const HostSettings& settings);

    // Opens the window (once); false with one line on standard error when
    // none can be opened.
    bool openWindow();
    void addPresenter(std::unique_ptr<present::Presenter> presenter);

    // Records the monitor to an animated GIF at `path`, completing the
    // recording before it first; null completes the recording. False with one
    // line on standard error when the file cannot be written.
    bool record(const char* path);

    // Finishes every presenter with the final picture; later calls do
    // nothing. Runs when the program ends or the library is unloaded. With
    // QUORVAN_HOLD=1 the window first shows that picture until its user
    // dismisses it.
    void finish();

    // The program saved the monitor picture `shown` to `path`; presenters
    // hear of it.
    void pictureSaved(const emulated::Snapshot& shown, const char* path);

    // Safe from any thread.
    void wakeMachine();

    // MachineObserver
    void onRetrace(emulated::EmulatedPc& pc) override;
    void onWake(emulated::EmulatedPc& pc) override;
    void beforeModeSet(emulated::EmulatedPc& pc) override;
    void afterModeSet(emulated::EmulatedPc&) override {}
    void beforeProgramEnd(emulated::EmulatedPc& pc, int exitCode) override;
    bool waitForInput(emulated::EmulatedPc& pc) override;
    void machineReleased(emulated::EmulatedPc& pc) override;

private:
    const emulated::Snapshot& snapshotOf(emulated::EmulatedPc& pc);
    bool realTime() const;
    bool framesWanted() const;
    void startScreenshots(const std::string& target);
    // Finishes one presenter with the current picture and lets it go.
    void removePresenter(present::Presenter* presenter);
    // finish(), the window holding the final picture first when `hold`.
    void finishPresenters(bool hold);

    HostSettings settings_;
    std::vector<std::unique_ptr<present::Presenter>> presenters_;
    emulated::Snapshot snapshot_;
    bool windowOpen_ = false;
    present::Presenter* window_ = nullptr;
    bool endedByClose_ = false;  // the program ends because the window was closed
    present::Presenter* recording_ = nullptr;
    bool finished_ = false;

    // The machine, also seen by the ticker and the presenters' threads
    // through wakeMachine().
    std::mutex machineMutex_;
    emulated::EmulatedPc* pc_ = nullptr;

    // Wakes the machine while presenters want frames, so that a program
    // that never waits still shows each retrace.
    Ticker ticker_{[this] { wakeMachine(); }};
    bool tickerWanted_ = true;
};

}  // namespace quorvan::host
