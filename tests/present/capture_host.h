// A stand-in for the host in the capture tests: a machine with time that
// moves only when the client waits for a retrace, and an observer that hands
// each picture to one presenter exactly as the host does (every retrace, the
// last picture before a mode set, the final one) and keeps each picture it
// handed over, with its PNG capture, for the test to compare with.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/emulated/emulated_pc.h"
#include "platform/emulated/machine_observer.h"
#include "platform/emulated/scanout.h"
#include "present/png_writer.h"
#include "present/presenter.h"
#include "support/test_machine.h"

namespace quorvan::testing {

struct Moment {
    enum Kind { Retrace, ModeEnding, Final };
    Kind kind = Retrace;
    emulated::Snapshot picture;
    std::string png;  // its capture
};

class CaptureHost final : public emulated::MachineObserver {
public:
    // Starts the library afresh on a machine with hand-stepped time.
    explicit CaptureHost(std::string folder, const emulated::MachineConfig& config = quietConfig())
        : folder_(std::move(folder)) {
        auto time = std::make_unique<emulated::ManualTimeSource>();
        time_ = time.get();
        auto pc = std::make_unique<emulated::EmulatedPc>(config, std::move(time));
        pc_ = pc.get();
        pc->setProgramEndHandler([](int code) { throw ProgramEnded{code}; });
        restartLibrary(std::move(pc));
        pc_->setObserver(this);
    }
    ~CaptureHost() override {
        if (pc_) pc_->setObserver(nullptr);
    }

    emulated::EmulatedPc& pc() { return *pc_; }
    emulated::ManualTimeSource& time() { return *time_; }
    const std::deque<Moment>& moments() const { return moments_; }

    // The presenter sees the current picture at once, as with the host.
    void present(present::Presenter& presenter) {
        presenter_ = &presenter;
        presenter.frame(keep(Moment::Retrace));
    }
    void finish() {
        if (presenter_) presenter_->finish(keep(Moment::Final));
        presenter_ = nullptr;
    }

    void onRetrace(emulated::EmulatedPc&) override {
        if (presenter_) presenter_->frame(keep(Moment::Retrace));
    }
    void onWake(emulated::EmulatedPc&) override {}
    void beforeModeSet(emulated::EmulatedPc&) override {
        if (presenter_) presenter_->modeEnding(keep(Moment::ModeEnding));
    }
    void afterModeSet(emulated::EmulatedPc&) override {}
    void beforeProgramEnd(emulated::EmulatedPc&, int) override { finish(); }
    bool waitForInput(emulated::EmulatedPc&) override { return false; }
    void machineReleased(emulated::EmulatedPc&) override { pc_ = nullptr; }

private:
    const emulated::Snapshot& keep(Moment::Kind kind) {
        Moment m;
        m.kind = kind;
        emulated::takeSnapshot(*pc_, m.picture);
        m.png = folder_ + "/moment-" + std::to_string(moments_.size()) + ".png";
        std::string error;
        EXPECT_TRUE(present::writeSnapshotPng(m.png, m.picture, error)) << error;
        moments_.push_back(std::move(m));
        return moments_.back().picture;
    }

    std::string folder_;
    emulated::EmulatedPc* pc_ = nullptr;
    emulated::ManualTimeSource* time_ = nullptr;
    present::Presenter* presenter_ = nullptr;
    std::deque<Moment> moments_;
};

}  // namespace quorvan::testing
